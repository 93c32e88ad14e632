# The fonts the tests draw with. Tests that match faces, list the Japanese
# families or compare pixels with a face's need to know which fonts there
# are, and a developer's machine may have hundreds more than a fresh Debian
# (Noto CJK, Droid Sans Fallback, the user's own in ~/.local/share/fonts)
# and rules that put them first. The tests and the programs they start
# therefore read a fontconfig configuration of their own, written here into
# the build folder: IPA Gothic, IPA P Gothic, IPA Mincho, IPA P Mincho,
# DejaVu Sans, Serif and Sans Mono and FreeSans (a CFF face, for FreeType's
# own CFF hinter and stem darkening) from Debian's packages (installed by
# scripts/install-deps.sh), Debian's stock rules, and a cache of its own.
#
# Sets SATIN_TEST_FONTCONFIG (the configuration file) and
# SATIN_TEST_FONT_ENVIRONMENT (what a test's ENVIRONMENT takes for it), and
# defines satin_use_test_fonts(), which gives it to every test added so far
# in the calling folder with add_test.

set(SATIN_TEST_FONT_FOLDER ${CMAKE_BINARY_DIR}/test-fonts)
set(SATIN_TEST_FONTCONFIG ${SATIN_TEST_FONT_FOLDER}/fonts.conf)
set(SATIN_TEST_FONT_CACHE ${SATIN_TEST_FONT_FOLDER}/cache)
set(SATIN_TEST_FONT_ENVIRONMENT "FONTCONFIG_FILE=${SATIN_TEST_FONTCONFIG}")

# Each package: its name, its folder below /usr/share/fonts, its files that
# the tests use (fonts-dejavu-core's files common to Debian 12 and 13).
set(satin_test_font_packages
  "fonts-ipafont-gothic opentype/ipafont-gothic ipag.ttf ipagp.ttf"
  "fonts-ipafont-mincho opentype/ipafont-mincho ipam.ttf ipamp.ttf"
  "fonts-dejavu-core truetype/dejavu DejaVuSans.ttf DejaVuSans-Bold.ttf DejaVuSerif.ttf DejaVuSerif-Bold.ttf DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf"
  "fonts-freefont-otf opentype/freefont FreeSans.otf"
)
set(SATIN_TEST_FONT_DIRS_XML "")
set(SATIN_TEST_FONT_REJECT_XML "")
set(SATIN_TEST_FONT_ACCEPT_XML "")
set(missing_packages "")
foreach(entry IN LISTS satin_test_font_packages)
  separate_arguments(words UNIX_COMMAND "${entry}")
  list(POP_FRONT words package folder)
  set(folder /usr/share/fonts/${folder})
  set(found 0)
  foreach(file IN LISTS words)
    if(EXISTS ${folder}/${file})
      string(APPEND SATIN_TEST_FONT_ACCEPT_XML "\t\t\t<glob>${folder}/${file}</glob>\n")
      set(found 1)
    elseif(NOT package IN_LIST missing_packages)
      list(APPEND missing_packages ${package})
    endif()
  endforeach()
  if(found)
    string(APPEND SATIN_TEST_FONT_DIRS_XML "\t<dir>${folder}</dir>\n")
    string(APPEND SATIN_TEST_FONT_REJECT_XML "\t\t\t<glob>${folder}/*</glob>\n")
  endif()
endforeach()
foreach(xml SATIN_TEST_FONT_DIRS_XML SATIN_TEST_FONT_REJECT_XML SATIN_TEST_FONT_ACCEPT_XML)
  string(REGEX REPLACE "\n$" "" ${xml} "${${xml}}")
endforeach()
if(missing_packages)
  list(JOIN missing_packages " " missing_packages)
  message(WARNING "The tests' fonts are not all installed (packages ${missing_packages}; "
                  "bash scripts/install-deps.sh installs them): the tests that draw them fail.")
endif()

# fontconfig's own rule files and DejaVu's, where Debian's packages put them.
set(SATIN_FONTCONFIG_RULES /usr/share/fontconfig/conf.avail)
set(SATIN_DEJAVU_RULES /etc/fonts/conf.avail)
foreach(rules ${SATIN_FONTCONFIG_RULES}/65-nonlatin.conf ${SATIN_DEJAVU_RULES}/57-dejavu-sans.conf)
  if(NOT EXISTS ${rules})
    message(WARNING "${rules} is missing (packages fontconfig-config and fonts-dejavu-core): "
                    "the tests' font configuration lacks Debian's rules, and fontconfig reports the file "
                    "whenever a test starts.")
  endif()
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/test_fonts.conf.in ${SATIN_TEST_FONTCONFIG} @ONLY)

# Gives the tests' font configuration to every test added so far in the
# calling folder with add_test (gtest_discover_tests takes
# PROPERTIES ENVIRONMENT ${SATIN_TEST_FONT_ENVIRONMENT} itself). Call it after
# the folder's last set_tests_properties(... ENVIRONMENT ...), which would
# replace it.
function(satin_use_test_fonts)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT "${SATIN_TEST_FONT_ENVIRONMENT}")
  endif()
endfunction()
