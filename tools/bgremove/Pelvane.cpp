// Entry of the background remover.
#include <curl/curl.h>

#include <opencv2/core.hpp>

int main(int, char**) {
  (void)curl_version();
  (void)cv::getVersionMajor();
  return 0;
}
