# Installing satin (cmake --install, honouring GNUInstallDirs and DESTDIR)
# and packaging it as a .deb with CPack (cpack -G DEB in the build folder).

install(TARGETS satin-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET satin)
  install(TARGETS satin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The stroke font's generator, and the glyph set that the build makes beside
# the programs (target satin_glyph_set), installed where the programs look
# for it (plat::InstalledDataDirectory()).
if(TARGET satin-strokegen)
  install(TARGETS satin-strokegen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET satin_glyph_set)
  install(FILES ${CMAKE_BINARY_DIR}/satin-gothic.ssf DESTINATION ${CMAKE_INSTALL_DATADIR}/satin)
endif()

# Manual pages made from each program's --help by help2man.
find_program(HELP2MAN help2man)
find_program(GZIP gzip)
if(SATIN_FUZZ)
  set(SATIN_MAN_PAGES OFF)
elseif(HELP2MAN AND GZIP)
  set(SATIN_MAN_PAGES ON)
else()
  set(SATIN_MAN_PAGES OFF)
  message(WARNING "help2man or gzip not found: no manual pages (bash scripts/install-deps.sh installs them)")
endif()
function(satin_man_page target description)
  if(NOT SATIN_MAN_PAGES)
    return()
  endif()
  set(page ${CMAKE_BINARY_DIR}/man/${target}.1)
  # The GUI answers --help without a screen; the sanitizers' leak check
  # has nothing to say about a program that only prints its help.
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DGZIP=${GZIP} -DPROGRAM=$<TARGET_FILE:${target}>
            -DNAME=${description} -DVERSION=${PROJECT_VERSION} -DPAGE=${page}
            -P ${CMAKE_CURRENT_LIST_DIR}/make_man_page.cmake
    DEPENDS ${target} ${CMAKE_CURRENT_LIST_DIR}/make_man_page.cmake
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
satin_man_page(satin-render "render satin's text display to an image")
if(TARGET satin)
  satin_man_page(satin "show how text looks under different anti-aliasing algorithms")
endif()
if(TARGET satin-strokegen)
  satin_man_page(satin-strokegen "make the glyph set of satin's stroke font")
endif()

# The desktop entry, the icon in the hicolor theme and the AppStream
# metainfo, for the GUI.
if(TARGET satin)
  set(SATIN_ICON_NAME satin)
  configure_file(dist/satin.desktop.in ${CMAKE_BINARY_DIR}/${SATIN_APP_ID}.desktop @ONLY)
  configure_file(dist/satin.metainfo.xml.in ${CMAKE_BINARY_DIR}/${SATIN_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/${SATIN_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${CMAKE_BINARY_DIR}/${SATIN_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES res/icon128_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${SATIN_ICON_NAME}.png)
  endforeach()
endif()

install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb: binaries stripped, library dependencies found by dpkg-shlibdeps,
# and what satin needs beyond libraries: a font that covers Japanese. The
# shaping libraries, HarfBuzz and FriBidi (libharfbuzz0b, libfribidi0), are
# named as well, though dpkg-shlibdeps finds them too.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME satin)
set(CPACK_PACKAGE_VENDOR "the satin developers")
set(CPACK_PACKAGE_CONTACT "satin maintainers <maintainers@users.noreply.c-seed-ef478947.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shows how text looks under different anti-aliasing algorithms")
set(CPACK_PACKAGE_DESCRIPTION
    "satin renders typed text with a chosen font, size and colours and with one of its own "
    "anti-aliasing algorithms (two neighbourhood filters and supersampling from 2x to 64x), "
    "with a magnified view of the pixels and a waterfall of the text at every size up to 72 "
    "points. satin-render draws the same images from the command line. The interface is in "
    "English or Japanese, following the user's language.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic, libharfbuzz0b, libfribidi0")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
