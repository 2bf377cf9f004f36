# The busy notice's QR code: libqrencode draws it, libcurl fetches a ready image.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QEL_QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
find_package(CURL REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(qel_system PRIVATE PkgConfig::QEL_QRENCODE CURL::libcurl)
target_link_libraries(qel_system PUBLIC Qt6::Gui)
