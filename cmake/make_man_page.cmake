# Makes a program's manual page from its --help and --version, as the
# build's step:
#   cmake -DHELP2MAN=PATH -DGZIP=PATH -DPROGRAM=PATH -DNAME=TEXT -DVERSION=N -DPAGE=FILE -P make_man_page.cmake
# The program runs without a screen and, in a sanitizer build, without the
# leak check. A program that fails to answer (a sanitized program's start
# can fail on a loaded machine, its runtime refusing the address space it
# was given) is asked again, twice; a failure that stays shows what the
# program said.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
foreach(attempt 1 2 3)
  execute_process(COMMAND ${HELP2MAN} --no-info --section=1 --name=${NAME} --version-string=${VERSION}
                          --locale=C.UTF-8 --output=${PAGE} ${PROGRAM}
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0)
    execute_process(COMMAND ${GZIP} -9nf ${PAGE} RESULT_VARIABLE zipped)
    if(NOT zipped EQUAL 0)
      message(FATAL_ERROR "gzip could not compress ${PAGE}")
    endif()
    return()
  endif()
  message(STATUS "help2man could not make ${PAGE} (attempt ${attempt}): ${errors}")
endforeach()
execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE help_status OUTPUT_VARIABLE help ERROR_VARIABLE help_errors)
message(FATAL_ERROR "help2man could not make the manual page of ${PROGRAM}: ${errors}\n"
                    "${PROGRAM} --help ended with ${help_status}:\n${help}${help_errors}")
