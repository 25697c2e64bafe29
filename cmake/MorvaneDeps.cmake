# Third-party dependencies, found once for the whole tree.
find_package(Qt6 6.4 REQUIRED COMPONENTS
  Core Gui Widgets PrintSupport Charts Multimedia MultimediaWidgets Network Svg Test)
find_package(PkgConfig REQUIRED)

pkg_check_modules(SQLCIPHER REQUIRED IMPORTED_TARGET sqlcipher)
# Without SQLITE_HAS_CODEC the SQLCipher header hides sqlite3_key and friends.
set_property(TARGET PkgConfig::SQLCIPHER APPEND PROPERTY
  INTERFACE_COMPILE_DEFINITIONS SQLITE_HAS_CODEC)

pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Hpdf REQUIRED)
find_package(Iconv REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)

if(MORVANE_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
