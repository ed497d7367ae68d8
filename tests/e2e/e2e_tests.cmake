# Whole-program tests: every tests/e2e/<name>_test.sh is the ctest test
# e2e_<name> (label e2e). Each script starts its own sound server, Xvfb and
# window manager, runs the built program and stops everything it started.
# The scripts get the program through TALMO_BIN and, once the modem-line
# interposer is built, its library through TALMO_MODEMLINES_LIB.
file(GLOB talmo_e2e_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.sh)
set(talmo_e2e_environment
  "TALMO_BIN=$<TARGET_FILE:talmo>;TALMO_MODEMLINES_LIB=$<$<TARGET_EXISTS:talmo_modemlines>:$<TARGET_FILE:talmo_modemlines>>")
foreach(script ${talmo_e2e_scripts})
  get_filename_component(stem ${script} NAME_WE)
  string(REGEX REPLACE "_test$" "" stem ${stem})
  add_test(NAME e2e_${stem} COMMAND bash ${script})
  set_tests_properties(e2e_${stem} PROPERTIES LABELS e2e TIMEOUT 120 ENVIRONMENT "${talmo_e2e_environment}")
endforeach()

# The tests of what the sound server does to the program (keying delay,
# devices chosen by name, devices and the server going and coming back, the
# audio carried on to the radio and its output lost) run
# a second time on PipeWire's pulse service, as e2e_<name>_pipewire (labels
# e2e and pipewire); the first run takes PulseAudio where it is installed.
set(talmo_e2e_on_pipewire keying headless device device_missing device_server passthrough passthrough_sink_lost)
foreach(stem ${talmo_e2e_on_pipewire})
  if(TEST e2e_${stem})
    add_test(NAME e2e_${stem}_pipewire COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${stem}_test.sh)
    set_tests_properties(e2e_${stem}_pipewire PROPERTIES LABELS "e2e;pipewire" TIMEOUT 120
      ENVIRONMENT "${talmo_e2e_environment};E2E_SOUND_SERVER=pipewire")
  endif()
endforeach()

# These compare times against the sound path's latency or wait on a sound
# server restarting: run them alone, not beside another whole-program test.
foreach(test e2e_replay_live e2e_device_server e2e_device_server_pipewire e2e_passthrough e2e_passthrough_pipewire)
  if(TEST ${test})
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
