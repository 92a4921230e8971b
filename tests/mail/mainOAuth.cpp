// The token tests need no window: Qt Core and libcurl only, as the library.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  // Before any thread exists, as the programs do.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
