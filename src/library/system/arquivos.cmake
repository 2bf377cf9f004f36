# Files and archives of the toolbox: zlib for the pack files, libzip for ZIP archives,
# Qt's image readers for pictures. (Debian's libzip CMake package wants its command-line
# tools installed too; pkg-config does not.)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QEL_LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(qel_system PRIVATE ZLIB::ZLIB PkgConfig::QEL_LIBZIP Qt6::Gui)
