# The Windows build's tests: the suites that need no X server and no POSIX
# file kinds (FIFOs, other users, tmpfs), built from the same sources with
# the same tables, run under Wine by CMAKE_CROSSCOMPILING_EMULATOR.

# Offscreen Qt on Windows takes its fonts from one folder, not from the
# system: the host's IPA and DejaVu fonts, which the Linux suites find
# through fontconfig.
set(PELMORIA_WINDOWS_FONTS ${CMAKE_CURRENT_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${PELMORIA_WINDOWS_FONTS})
file(GLOB host_fonts /usr/share/fonts/opentype/ipafont-*/*.ttf /usr/share/fonts/truetype/dejavu/*.ttf)
foreach(font ${host_fonts})
  get_filename_component(font_name ${font} NAME)
  file(CREATE_LINK ${font} ${PELMORIA_WINDOWS_FONTS}/${font_name} SYMBOLIC)
endforeach()

function(pelmoria_add_windows_test dir name)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${name}.cpp)
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set(platform)
  if(ARG_GUI)
    # A static Qt links only the plugins named; widgets tests draw offscreen.
    # Wine hands no QT_* variable to a Windows program: the platform goes on
    # the command line, the font folder as WINEQT_*, which Wine hands on
    # without its prefix.
    qt_import_plugins(${name} INCLUDE Qt6::QOffscreenIntegrationPlugin)
    set(platform -platform offscreen)
  endif()
  # Without a console its report would go to the debugger: to a file the
  # Wine wrapper prints.
  add_test(NAME ${name} COMMAND ${name} ${platform} -o ${name}.log,txt WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300
    ENVIRONMENT "WINEQT_QPA_FONTDIR=Z:${PELMORIA_WINDOWS_FONTS};PELMORIA_WINE_LOG=${CMAKE_CURRENT_BINARY_DIR}/${name}.log")
endfunction()

pelmoria_add_windows_test(common tst_cp932 LIBS pelmoria_common)
# The message file's tables, and the store on a folder of Wine's disk (the
# POSIX links, FIFOs and modes left out), its helper beside it.
pelmoria_add_windows_test(common tst_messageform LIBS pelmoria_common)
pelmoria_add_windows_test(common tst_messages LIBS pelmoria_common)
add_executable(message_helper ${CMAKE_CURRENT_SOURCE_DIR}/common/message_helper.cpp)
target_link_libraries(message_helper PRIVATE pelmoria_common)
add_dependencies(tst_messages message_helper)
foreach(test tst_settings tst_presencesettings tst_statusfile tst_lists tst_userfolder)
  pelmoria_add_windows_test(common ${test} LIBS pelmoria_common pelmoria_test_support)
endforeach()
# It checks the stored hash with libsodium itself.
pelmoria_add_windows_test(common tst_password LIBS pelmoria_common PkgConfig::SODIUM pelmoria_test_support)
pelmoria_add_windows_test(away tst_bouncestep LIBS pelmoria_away)
pelmoria_add_windows_test(dialogs tst_settingsrules LIBS pelmoria_dialogs)
pelmoria_add_windows_test(board tst_boardmodel LIBS pelmoria_board_core)
# The Windows file calls themselves, where the Linux suites use FIFOs and
# POSIX links.
pelmoria_add_windows_test(os tst_windowsfiles LIBS pelmoria_controls)
pelmoria_add_windows_test(desktop tst_twips GUI LIBS pelmoria_controls)
pelmoria_add_windows_test(controls tst_windowsdrives GUI LIBS pelmoria_controls)
pelmoria_add_windows_test(dialogs tst_wrappingbutton GUI LIBS pelmoria_dialogs)
# The platform's widget suites, with the tables they have on Linux: paths
# in the platform's separators, and rows of their own for drive letters,
# network paths and the fonts a Windows PC has by name.
pelmoria_add_windows_test(controls tst_filelists LIBS pelmoria_controls pelmoria_test_support)
pelmoria_add_windows_test(os tst_errortext LIBS pelmoria_os)
# The share's pin by its place: the tables but their POSIX links.
pelmoria_add_windows_test(os tst_sharedir LIBS pelmoria_os)
# The change notice's names as ReadDirectoryChangesW gives them.
pelmoria_add_windows_test(os tst_changenotice LIBS pelmoria_os)
# The font names through the desktop's own font list, as the programs have them.
pelmoria_add_windows_test(desktop tst_fonts LIBS pelmoria_controls)
foreach(test tst_filelist tst_directorylist tst_multirowtabs)
  pelmoria_add_windows_test(controls ${test} GUI LIBS pelmoria_controls)
endforeach()
pelmoria_add_windows_test(controls tst_drivelist GUI LIBS pelmoria_controls pelmoria_test_support)
pelmoria_add_windows_test(desktop tst_launcher GUI LIBS pelmoria_desktop)
pelmoria_add_windows_test(desktop tst_windowhints GUI LIBS pelmoria_controls)
# The widget suites of the settings, destination, picker, warning, main
# and board windows, with the same tables: paths in the platform's
# separators, Windows-only rows for drive letters and UNC shares.
foreach(test tst_where_coler tst_settingssave tst_list_f tst_ikisakiform)
  pelmoria_add_windows_test(dialogs ${test} GUI LIBS pelmoria_window pelmoria_test_support)
endforeach()
pelmoria_add_windows_test(dialogs tst_keikoku GUI LIBS pelmoria_dialogs)
pelmoria_add_windows_test(window tst_pelmoria_fast GUI LIBS pelmoria_window pelmoria_test_support)
pelmoria_add_windows_test(window tst_presencekeeper GUI LIBS pelmoria_window pelmoria_test_support)
pelmoria_add_windows_test(board tst_boardwindow GUI LIBS pelmoria_board pelmoria_test_support)
# Paths on a share as Windows names it (UNC, drive letter); the share itself
# is packaging/windows/share_wine.sh's.
pelmoria_add_windows_test(controls tst_windowsshares LIBS pelmoria_board_core pelmoria_controls)
# The board's web page, which needs no Qt Network: its texts, JSON, request
# rules and --serve's addresses, and the socket addresses through Winsock.
pelmoria_add_windows_test(board tst_webtext LIBS pelmoria_board_web)
pelmoria_add_windows_test(os tst_socketaddress LIBS pelmoria_os)
# One share by its UNC path and a drive letter (P:, the Wine wrapper's), and
# by \\?\ forms: one file's identity, and the probe that tells it.
pelmoria_add_windows_test(os tst_fileidentity LIBS pelmoria_os pelmoria_test_support)
# Left out: suites of FIFOs, POSIX links, other users and signals (textfile,
# faults, saferead, safewrite, statusparse, boardpoller, singleinstance,
# widgetsdesktop, pelmoriablack): tst_windowsfiles and tst_windowsdrives
# check the Windows side of those.

# The screen lock under Wine (packaging/windows/lock_wine.sh): another
# Windows program on its desktop that records the keys it gets, asks for the
# foreground and the cursor, and reports what Windows says of them.
add_executable(lockprobe ${CMAKE_CURRENT_SOURCE_DIR}/away/lockprobe_win.cpp)

# The desktop's presence source under Xvfb and Wine
# (packaging/windows/presence_wine.sh): the source in a program of its own,
# which writes what it is told, and posts the session's lock to another.
add_executable(presenceprobe ${CMAKE_CURRENT_SOURCE_DIR}/desktop/presenceprobe.cpp)
target_link_libraries(presenceprobe PRIVATE pelmoria_desktop)
add_test(NAME presence_wine COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/presence_wine.sh
         $<TARGET_FILE:presenceprobe> ${CMAKE_CURRENT_BINARY_DIR}/wine-shots)
set_tests_properties(presence_wine PROPERTIES TIMEOUT 300)

# The programs' version information and icons, read out of the .exe files.
set(PELMORIA_FILE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
foreach(pair Pelmoria=行き先表示板 PELMORIV=行き先ビューア PelmoriaBoard=行き先一覧)
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 program)
  list(GET pair 1 description)
  add_test(NAME resources_${program}
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/resources_check.sh $<TARGET_FILE:${program}>
      ${description} ${PELMORIA_FILE_VERSION})
endforeach()
