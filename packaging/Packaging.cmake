# What `cmake --install` adds beside the two programs, and the Debian package
# that `cpack` (the `package` target) builds from it. The version comes from
# project(VERSION) alone.

set(VESK_RELEASE_DATE "2026-12-16")
set(VESK_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 00:00:00 +0000")
set(VESK_MAINTAINER "VESK developers <vesk@example.org>")
# The project has no public address yet: both must change together once it has.
set(VESK_HOMEPAGE "https://example.org/vesk")
set(VESK_APPSTREAM_ID "org.example.vesk")

set(pkg_src ${CMAKE_CURRENT_LIST_DIR})
set(pkg_out ${CMAKE_BINARY_DIR}/packaging)

# The icon in the hicolor sizes, drawn by the program's own painting code.
set(icon_sizes 16 22 24 32 48 64 128 256)
add_executable(vesk-icon-tool ${pkg_src}/IconTool.cpp)
target_link_libraries(vesk-icon-tool PRIVATE vesk_app vesk_warnings)
set_target_properties(vesk-icon-tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${pkg_out})
set(icon_pngs)
foreach(size IN LISTS icon_sizes)
    list(APPEND icon_pngs ${pkg_out}/icons/${size}x${size}/apps/vesk.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:vesk-icon-tool> ${pkg_out}/icons
    DEPENDS vesk-icon-tool
    COMMENT "Drawing the icon"
    VERBATIM)

# Manual pages and the package's changelog, with the version, compressed the
# way Debian asks (no name or time stamp in the gzip header).
set(gz_files)
foreach(name vesk.1 vesk-batch.1 changelog)
    configure_file(${pkg_src}/${name}.in ${pkg_out}/${name} @ONLY)
    add_custom_command(OUTPUT ${pkg_out}/${name}.gz
        COMMAND sh -c "gzip -9n -c '${pkg_out}/${name}' > '${pkg_out}/${name}.gz'"
        DEPENDS ${pkg_out}/${name} ${pkg_src}/${name}.in
        VERBATIM)
    list(APPEND gz_files ${pkg_out}/${name}.gz)
endforeach()
configure_file(${pkg_src}/vesk.metainfo.xml.in
               ${pkg_out}/${VESK_APPSTREAM_ID}.metainfo.xml @ONLY)

add_custom_target(vesk_install_files ALL DEPENDS ${icon_pngs} ${gz_files})

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${pkg_src}/vesk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${pkg_out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${pkg_src}/vesk.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${pkg_out}/${VESK_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_out}/vesk.1.gz ${pkg_out}/vesk-batch.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_src}/copyright ${pkg_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. It installs where this build was configured to install
# (the Makefile configures /usr), since the programs look there for each other.
# `make package` builds what the package holds; cpack does not build the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR "The VESK developers")
set(CPACK_PACKAGE_CONTACT "${VESK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front end for the Half-Life map compile tools")
set(CPACK_PACKAGE_DESCRIPTION
    "VESK gathers the paths and every option of the four Half-Life map compile\n\
tools (CSG, BSP, VIS, RAD) on one window, writes the compile batch and runs it\n\
in a terminal. It also starts the game on the map, opens the map in the\n\
editor, keeps numbered backup versions of the map and stores option sets.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VESK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VESK_HOMEPAGE}")
# dpkg-shlibdeps adds the libraries; Qt's platform plugins are loaded at run
# time, so no library names them. The window asks for DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm | x-terminal-emulator, wine, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
