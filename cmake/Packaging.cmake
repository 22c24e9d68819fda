# cmake --install and cpack -G DEB: the three programs under bin/, the fonts and images under
# share/flz7xx/, the desktop entry and its icon, the udev rule for the two boards.
# bin/ and share/ stay fixed names: the console finds its data at <bin>/../share/flz7xx.

set(FLZ_PACKAGE_NAME flz7xx-console)
set(FLZ_DATA_DIR share/flz7xx)
set(FLZ_DOC_DIR share/doc/${FLZ_PACKAGE_NAME})

install(TARGETS flz7xx-gui flz7xx-ctl flz7xx-board-sim RUNTIME DESTINATION bin)

# The fonts as the install step fetched and checked them (scripts/install.sh), their licence beside them.
install(FILES
  ${PROJECT_SOURCE_DIR}/fonts/Barlow-SemiBold.ttf
  ${PROJECT_SOURCE_DIR}/fonts/BarlowSemiCondensed-SemiBold.ttf
  ${PROJECT_SOURCE_DIR}/fonts/OFL.txt
  DESTINATION ${FLZ_DATA_DIR}/fonts)

# The artwork is painted, not kept: the project's own gui-images paints it straight into the
# destination (DESTDIR and the prefix as this install sees them), the icon theme at each size too.
install(CODE "
  set(flz_root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  foreach(flz_job \"${FLZ_DATA_DIR}/GUI_Images\" \"--icons;share/icons/hicolor\")
    list(GET flz_job -1 flz_dest)
    list(REMOVE_AT flz_job -1)
    message(STATUS \"Painting: \${flz_root}/\${flz_dest}\")
    execute_process(
      COMMAND \"${CMAKE_COMMAND}\" -E env QT_QPA_PLATFORM=offscreen
              \"$<TARGET_FILE:gui-images>\" \${flz_job} \"\${flz_root}/\${flz_dest}\"
      WORKING_DIRECTORY \"${PROJECT_SOURCE_DIR}\"
      RESULT_VARIABLE flz_status)
    if(NOT flz_status EQUAL 0)
      message(FATAL_ERROR \"gui-images could not paint \${flz_root}/\${flz_dest}\")
    endif()
    file(GLOB_RECURSE flz_painted \"\${flz_root}/\${flz_dest}/*.png\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \${flz_painted})
  endforeach()
")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/flz7xx-gui.desktop DESTINATION share/applications)
# Read by udev from <prefix>/lib/udev/rules.d for the prefixes /usr and /usr/local.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/60-flz7xx.rules DESTINATION lib/udev/rules.d)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${FLZ_DOC_DIR})

set(FLZ_PACKAGE_MAINTAINER "FLZ7XX console developers <flz7xx-console@localhost>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${FLZ_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Evaluation console for the FLZ7XX LED flash driver chips")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A desktop console for the FLZ710, FLZ715 and FLZ720 LED flash driver chips on their evaluation "
  "board behind a USB serial controller board: it identifies the chip, writes its registers from "
  "switches, lists and sliders, watches its faults and logs every frame. With flz7xx-ctl, the "
  "board from the command line, and flz7xx-board-sim, a simulated board.")
set(CPACK_PACKAGE_CONTACT "${FLZ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
# The Qt libraries come from dpkg-shlibdeps; the platform plugins are loaded at run time, unseen by it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme")
if(FLZ_BUILD_PYTHON)
  # The Python package flz7xx is built for this interpreter's minor version.
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99)")
endif()
include(CPack)
