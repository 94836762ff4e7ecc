# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules and the Debian package. A build tree runs as it is; `cmake --install`
# or `cpack -G DEB` (scripts/package.sh) lays the same programs out as a Debian program.
include(GNUInstallDirs)

set(zorvan_share ${CMAKE_INSTALL_DATADIR}/zorvan-console)
set(zorvan_doc ${CMAKE_INSTALL_DATADIR}/doc/zorvan-console)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(VERSION ${PROJECT_VERSION}) # for @VERSION@ in the files configured below
# Debian wants 755 folders whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS zorvan-console zorvan-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The console finds its Jet reader through ../libexec/zorvan-console beside its own folder.
install(TARGETS zorvan-jet-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/zorvan-console)
# The console finds these through ../share/zorvan-console beside its own folder.
install(FILES app/Zorvan.ini data/example_stations.csv DESTINATION ${zorvan_share})

install(FILES packaging/${ZORVAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/${ZORVAN_APP_ID}.metainfo.xml ${packaging_out}/${ZORVAN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${ZORVAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The PNGs are rendered from the SVG: rsvg-convert -w N -h N org.zorvan_konsole.Console.svg.
install(FILES packaging/icons/${ZORVAN_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES packaging/icons/${ZORVAN_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZORVAN_APP_ID}.png)
endforeach()

# Manual pages and the changelog go in compressed, without a time stamp, as Debian wants them.
set(compressed)
foreach(source man/zorvan-console.1 man/zorvan-sim.1 changelog)
  get_filename_component(name ${source} NAME)
  configure_file(packaging/${source} ${packaging_out}/${name} @ONLY)
  add_custom_command(OUTPUT ${packaging_out}/${name}.gz
                     COMMAND gzip -9nkf ${packaging_out}/${name}
                     DEPENDS ${packaging_out}/${name})
  list(APPEND compressed ${packaging_out}/${name}.gz)
endforeach()
add_custom_target(zorvan_packaging_files ALL DEPENDS ${compressed})
install(FILES ${packaging_out}/zorvan-console.1.gz ${packaging_out}/zorvan-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz DESTINATION ${zorvan_doc} RENAME changelog.Debian.gz)
install(FILES packaging/copyright packaging/README.Debian DESTINATION ${zorvan_doc})
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zorvan-console)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvan-console)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zorvan-Konsole project <maintainers@zorvan-konsole.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zorvan-konsole.org/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: Qt loads the SQLite driver as a plugin at run time,
# and the panel draws its display in fonts it asks for by name. libsqlite3-0 and
# libmdb3 (old station files in Jet format) come from dpkg-shlibdeps, since the console
# links them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dseg, fonts-dejavu-core | fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libhamlib-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "remote control and station list for the Zorvan receiver
Drives the Zorvan shortwave communications receiver over a serial line and
shows what it reports: frequency, mode, bandwidth and a live signal level.
A station list follows the receiver and tunes it. Hamlib programs reach the
receiver through the console (NET rigctl), and zorvan-sim serves a simulated
receiver on a pseudo-terminal. The window speaks German.")
include(CPack)
