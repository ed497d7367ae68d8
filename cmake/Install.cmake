# Install rules: the program, its desktop entry, AppStream metainfo, icons and
# manual page, all named after one application id, and the udev rule for CM108
# keying. Included from the top CMakeLists.txt once the `talmo` target exists.
include(GNUInstallDirs)

# talmo_pkg_dir(<var> <module> <variable> <fallback>): where a system package
# wants files of ours, as its pkg-config file says, relative to the install
# prefix; the fallback where the package's .pc file is not installed.
function(talmo_pkg_dir var module variable fallback)
  set(token TALMO_PREFIX)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=prefix=${token} --variable=${variable} ${module}
                  OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR dir STREQUAL "")
    set(dir ${fallback})
  endif()
  string(REGEX REPLACE "^${token}/" "" dir "${dir}")
  string(REGEX REPLACE "^/" "" dir "${dir}")
  set(${var} ${dir} PARENT_SCOPE)
endfunction()
talmo_pkg_dir(talmo_udev_dir udev udevdir lib/udev)
talmo_pkg_dir(talmo_user_unit_dir systemd systemduserunitdir lib/systemd/user)

set(TALMO_APP_ID org.talmo.Talmo)
set(talmo_dist ${PROJECT_SOURCE_DIR}/dist)

# The program links only system libraries: no run path in the installed copy.
set_target_properties(talmo PROPERTIES INSTALL_RPATH "")
install(TARGETS talmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${talmo_dist}/${TALMO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The version is the project's, filled in here: it is written in one place.
configure_file(${talmo_dist}/${TALMO_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/dist/${TALMO_APP_ID}.metainfo.xml @ONLY)
configure_file(${talmo_dist}/talmo.1 ${CMAKE_BINARY_DIR}/dist/talmo.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${TALMO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 32 48)
  install(FILES ${talmo_dist}/icons/${TALMO_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TALMO_APP_ID}.png)
endforeach()
install(FILES ${talmo_dist}/icons/${TALMO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian policy wants manual pages compressed, without a time stamp (gzip -n).
find_program(TALMO_GZIP gzip REQUIRED)
set(talmo_manpage ${CMAKE_BINARY_DIR}/dist/talmo.1.gz)
add_custom_command(OUTPUT ${talmo_manpage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
  COMMAND ${TALMO_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/dist/talmo.1 > ${talmo_manpage}
  DEPENDS ${CMAKE_BINARY_DIR}/dist/talmo.1
  VERBATIM)
add_custom_target(talmo_manpage ALL DEPENDS ${talmo_manpage})
install(FILES ${talmo_manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Lets the desktop user write to CM108-family HID nodes, in the rules folder udev reads.
install(FILES ${talmo_dist}/60-talmo-cm108.rules DESTINATION ${talmo_udev_dir}/rules.d)

# The service without a window: a user unit where systemd looks for them, and
# the system unit as an example to copy (it needs a user made for it).
install(FILES ${talmo_dist}/systemd/talmo.service DESTINATION ${talmo_user_unit_dir})
install(FILES ${talmo_dist}/systemd/talmo-system.service DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's pictures (at 100 %) where its links look for them.
file(GLOB talmo_pictures CONFIGURE_DEPENDS ${talmo_dist}/screenshots/*.png)
list(FILTER talmo_pictures EXCLUDE REGEX "-2x\\.png$")
install(FILES ${talmo_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/dist/screenshots)
install(FILES ${talmo_dist}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
