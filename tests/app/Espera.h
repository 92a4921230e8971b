#pragma once
// Waiting for the window in the tests of the program's window.

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

// Processes events until `condicion` holds or the time is up; false when it never held.
inline bool espera(const std::function<bool()>& condicion, int ms = 10000) {
  QDeadlineTimer plazo(ms);
  while (!condicion()) {
    if (plazo.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}
