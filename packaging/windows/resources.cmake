# The Windows programs' resources: version information with a Japanese
# description, and the icon the .deb's menu entries show, made from its SVG
# at the build (rsvg-convert, icotool) in the sizes Explorer and the task
# bar ask for.
find_program(PELMORIA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(PELMORIA_ICOTOOL icotool REQUIRED)

function(pelmoria_windows_resources target svg description)
  set(dir ${CMAKE_BINARY_DIR}/resources/${target})
  set(icon ${dir}/${target}.ico)
  set(sizes 16 24 32 48 256)
  set(pngs)
  set(commands)
  foreach(size IN LISTS sizes)
    list(APPEND pngs ${dir}/${size}.png)
    list(APPEND commands COMMAND ${PELMORIA_RSVG_CONVERT} -w ${size} -h ${size} -o ${dir}/${size}.png ${svg})
  endforeach()
  # 256 pixels as PNG inside the icon, the smaller ones as bitmaps.
  list(POP_BACK pngs big)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    ${commands}
    COMMAND ${PELMORIA_ICOTOOL} -c -o ${icon} ${pngs} -r ${big}
    DEPENDS ${svg}
    COMMENT "Making the icon of ${target}"
    VERBATIM)

  set(RC_ICON ${icon})
  set(RC_NAME ${target})
  set(RC_FILE ${target}.exe)
  set(RC_DESCRIPTION ${description})
  set(RC_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
  set(RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc @ONLY)
  # The programs' targets sit in folders of their own, where this command's
  # output is not known: a target of its own orders it before them.
  add_custom_target(${target}_icon DEPENDS ${icon})
  add_dependencies(${target} ${target}_icon)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES OBJECT_DEPENDS ${icon})
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
endfunction()

set(PELMORIA_ICONS ${PROJECT_SOURCE_DIR}/main/install)
pelmoria_windows_resources(Pelmoria ${PELMORIA_ICONS}/pelmoria.svg "行き先表示板")
pelmoria_windows_resources(PELMORIV ${PELMORIA_ICONS}/pelmoriv.svg "行き先ビューア")
pelmoria_windows_resources(PelmoriaBoard ${PELMORIA_ICONS}/pelmoriaboard.svg "行き先一覧")
