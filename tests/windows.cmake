# The Windows build's tests: the suites that need no X server and no POSIX
# file kinds (FIFOs, other users, tmpfs), built from the same sources with
# the same tables, run under Wine by CMAKE_CROSSCOMPILING_EMULATOR.
function(pelmoria_add_windows_test dir name)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${name}.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  if(ARG_GUI)
    # A static Qt links only the plugins named; widgets tests draw offscreen.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
  endif()
  # Without a console its report would go to the debugger: to a file the
  # Wine wrapper prints.
  add_test(NAME ${name} COMMAND ${name} -o ${name}.log,txt WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELMORIA_WINE_LOG=${CMAKE_CURRENT_BINARY_DIR}/${name}.log")
endfunction()

foreach(test tst_cp932 tst_settings tst_statusfile tst_lists)
  pelmoria_add_windows_test(common ${test} LIBS pelmoria_common)
endforeach()
# It checks the stored hash with libsodium itself.
pelmoria_add_windows_test(common tst_password LIBS pelmoria_common PkgConfig::SODIUM)
pelmoria_add_windows_test(away tst_bouncestep LIBS pelmoria_away)
pelmoria_add_windows_test(dialogs tst_settingsrules LIBS pelmoria_dialogs)
pelmoria_add_windows_test(board tst_boardmodel LIBS pelmoria_board_core)
# The Windows file calls themselves, where the Linux suites use FIFOs and
# POSIX links.
pelmoria_add_windows_test(platform tst_windowsfiles LIBS pelmoria_platform)
pelmoria_add_windows_test(platform tst_twips GUI LIBS pelmoria_platform)
pelmoria_add_windows_test(platform tst_windowsdrives GUI LIBS pelmoria_platform)
pelmoria_add_windows_test(dialogs tst_wrappingbutton GUI LIBS pelmoria_dialogs)
# The board's web page, which needs no Qt Network: its texts, JSON, request
# rules and --serve's addresses, and the socket addresses through Winsock.
pelmoria_add_windows_test(board tst_webtext LIBS pelmoria_board_web)
pelmoria_add_windows_test(platform tst_socketaddress LIBS pelmoria_platform_net)
# Left out: suites of FIFOs, POSIX links, other users and signals (textfile,
# faults, saferead, safewrite, statusparse, boardpoller, singleinstance,
# widgetsdesktop, pelmoriablack), and widget suites whose tables hold Linux
# paths, "/" separators or the fonts' Linux family names (filelists,
# drivelist, list_f, settingssave, fonts...): tst_windowsfiles and
# tst_windowsdrives check the Windows side of those.
