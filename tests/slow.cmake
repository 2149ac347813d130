# The tests labelled "slow": more than about two seconds each in the debug
# build, one at a time (the browser tests start a headless browser; the
# others run many decks or stacks). Read by CTest after the lists that
# test discovery wrote (test_<dir>_TESTS); a name no list holds is
# reported, so that a renamed test does not lose its label unnoticed.
set(slow_tests
  AllModes.GeneratedStacks
  Browser.EveryExampleReportLoadsWithoutErrorOrRequest
  Browser.MultimodeGuideShowsEveryModeInTheProfileAndTheFarField
  Browser.SweepShowsOneCurvePerModeOverTheSweptValue
  ParallelSweep.EveryFileAndTheConsoleAreTheSerialRunsBytes
)

set(discovered)
get_cmake_property(variables VARIABLES)
foreach(variable IN LISTS variables)
  if(variable MATCHES "^test_.*_TESTS$")
    list(APPEND discovered ${${variable}})
  endif()
endforeach()
foreach(name IN LISTS slow_tests)
  list(FIND discovered ${name} found)
  if(found GREATER -1)
    set_tests_properties(${name} PROPERTIES LABELS slow)
  else()
    message(WARNING "tests/slow.cmake: no test ${name}")
  endif()
endforeach()
