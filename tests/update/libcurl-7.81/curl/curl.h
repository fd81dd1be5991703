// libcurl's header as a system with libcurl 7.81 (Ubuntu 22.04) offers it: the
// installed header, with its version set back and the options that came after
// 7.81 made unusable, so that code using one of them without a version check
// fails to parse (cmake/SyntaxChecks.cmake).
#ifndef SELMO_LIBCURL_7_81_VIEW
#define SELMO_LIBCURL_7_81_VIEW

#include_next <curl/curl.h>

#undef LIBCURL_VERSION_NUM
#define LIBCURL_VERSION_NUM 0x075100

#pragma GCC poison CURLOPT_PROTOCOLS_STR CURLOPT_REDIR_PROTOCOLS_STR // 7.85
#pragma GCC poison CURLOPT_WS_OPTIONS // 7.86
#pragma GCC poison CURLOPT_CA_CACHE_TIMEOUT CURLOPT_QUICK_EXIT // 7.87

#endif
