# Desktop menu entries, icons and the packages: a tar.gz of the portable
# program folder, and a .deb that installs the folder as /opt/pelmoria with
# the menu entries in /usr/share/applications.
#   cpack --config <build>/CPackConfig.cmake [-G TGZ|DEB]

# The folder's own menu entries name its absolute path, known only once it
# is unpacked: install-menu.sh in the folder writes them then.
install(PROGRAMS install-menu.sh setup-folder.sh upgrade.sh DESTINATION . COMPONENT programs)
install(FILES pelmoria.svg pelmoriv.svg pelmoriaboard.svg DESTINATION . COMPONENT programs)

# Only the .deb takes these: paths from the root of the system.
install(PROGRAMS deb/home-folder.sh DESTINATION opt/pelmoria COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES deb/pelmoria.desktop deb/pelmoriv.desktop deb/pelmoriaboard.desktop
  DESTINATION usr/share/applications COMPONENT deb EXCLUDE_FROM_ALL)
# The office's defaults for a new user's folder: a conffile, so an edited one
# stays across upgrades.
install(FILES ${PELMORIA_FOLDER}/pelmoria.ini DESTINATION etc/pelmoria COMPONENT deb EXCLUDE_FROM_ALL)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_SOURCE_DIR}/deb/conffiles)
# What Debian asks of every package: its copyright file as it is, its
# changelog (changelog.gz: a native package, its version has no Debian
# revision) compressed with gzip -9n (no name, no time: the same bytes at
# every build).
install(FILES deb/copyright DESTINATION usr/share/doc/pelmoria COMPONENT deb EXCLUDE_FROM_ALL)
find_program(PELMORIA_GZIP gzip)
if(PELMORIA_GZIP)
  set(PELMORIA_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${PELMORIA_CHANGELOG}
    COMMAND sh -c "\"$1\" -9n -c \"$2\" > \"$3\"" sh ${PELMORIA_GZIP}
      ${CMAKE_CURRENT_SOURCE_DIR}/deb/changelog ${PELMORIA_CHANGELOG}
    DEPENDS deb/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
  add_custom_target(pelmoria_changelog ALL DEPENDS ${PELMORIA_CHANGELOG})
  install(FILES ${PELMORIA_CHANGELOG} DESTINATION usr/share/doc/pelmoria COMPONENT deb EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME pelmoria)
set(CPACK_PACKAGE_VENDOR "Pelmoria")
set(CPACK_PACKAGE_CONTACT "Pelmoria <pelmoria@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Office in/out board (行き先表示板), its viewer and the board of everyone (行き先一覧)")
set(CPACK_PACKAGE_DESCRIPTION "Each person publishes where they are going and when they will be back\
 into a status file in a shared directory; the viewer lists them, and the\
 board shows everyone at once and follows every change.")
set(CPACK_STRIP_FILES ON)
# Into the build directory wherever cpack is run from, never into the checkout.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME})

find_program(PELMORIA_DPKG_DEB dpkg-deb)
find_program(PELMORIA_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(CPACK_GENERATOR TGZ)
if(PELMORIA_DPKG_DEB)
  list(APPEND CPACK_GENERATOR DEB)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# What the programs link against on Debian 12, and the fonts.
set(PELMORIA_RUNTIME_PACKAGES libqt6widgets6 libqt6gui6 libqt6network6 libqt6core6 libsodium23 libxcb1 libxcb-screensaver0 libqt6dbus6 libmicrohttpd12)
if(PELMORIA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  list(JOIN PELMORIA_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

# The archive names the packages each PC needs, for its administrator and
# for install-menu.sh, which says which are missing.
list(JOIN PELMORIA_RUNTIME_PACKAGES "\n" PELMORIA_PACKAGE_LINES)
file(CONFIGURE OUTPUT ${PELMORIA_FOLDER}/debian-packages.txt CONTENT
"# The Debian 12 packages each PC needs for the programs of this folder:
#   sudo apt-get install -y $(grep -v '^#' debian-packages.txt)
${PELMORIA_PACKAGE_LINES}
fonts-ipafont
")
install(FILES ${PELMORIA_FOLDER}/debian-packages.txt DESTINATION . COMPONENT programs)
# The Japanese fonts that stand in for the Windows ones.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-ipafont)

# Read by cpack for each generator: the .deb puts the folder under
# /opt/pelmoria and adds its own files at the root.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_generators.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;ALL;/opt/pelmoria"
    "@PROJECT_BINARY_DIR@;@PROJECT_NAME@;deb;/")
endif()
]])

include(CPack)
