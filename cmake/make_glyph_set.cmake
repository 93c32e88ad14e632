# Makes the stroke font's glyph set from IPA Gothic, as the build's step:
#   cmake -DSTROKEGEN=PATH -DOUTPUT=FILE -P make_glyph_set.cmake
# satin-strokegen asks the machine's fontconfig for IPAGothic by name. When
# it finds no font of that family (fonts-ipafont-gothic is not installed, or
# a rule of this machine's configuration puts another font before it) it
# takes the font fontconfig offers instead and says so on standard error;
# the build stops there with what it said, instead of installing a glyph set
# made from another font.
set(font IPAGothic)
execute_process(COMMAND ${STROKEGEN} --font ${font} -o ${OUTPUT}
                RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
string(FIND "${errors}" "no font '${font}' is installed" stand_in)
if(NOT status EQUAL 0 OR NOT stand_in EQUAL -1)
  file(REMOVE ${OUTPUT})
  string(STRIP "${errors}" errors)
  if(NOT stand_in EQUAL -1)
    message(FATAL_ERROR
      "${errors}\n"
      "The stroke font's glyph set is made from IPA Gothic, and fontconfig gave another font for "
      "'${font}'. Install fonts-ipafont-gothic (bash scripts/install-deps.sh installs it). If it is "
      "installed, a rule of this machine's fontconfig configuration puts another font first "
      "(~/.config/fontconfig/fonts.conf, /etc/fonts/local.conf, /etc/fonts/conf.d): "
      "'fc-match ${font}' shows which font it gives. Or configure with -DSATIN_GLYPH_SET=FILE to "
      "copy an existing glyph set into the build.")
  else()
    message(FATAL_ERROR "${errors}\nsatin-strokegen could not make the stroke font's glyph set.")
  endif()
endif()
