# Installs the build into a fresh prefix, as `cmake --install` does for a user, and checks that the desktop finds
# the application there: the binary, the plug-in in its data folder, the desktop entry and the icon theme's files.
# Usage: cmake -DBUILD=<build folder> -DPREFIX=<empty folder to install into> -P InstallCheck.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE installed OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${errors}")
endif()

set(entry ${PREFIX}/share/applications/com.lumivex.Selvo.desktop)
foreach(file bin/LumivexSelvo share/lumivex-selvo/LumivexSelvo.lrplugin/Info.lua share/applications/com.lumivex.Selvo.desktop
        share/icons/hicolor/48x48/apps/com.lumivex.Selvo.png share/icons/hicolor/256x256/apps/com.lumivex.Selvo.png)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${PREFIX}/share/lumivex-selvo/LumivexSelvo.lrplugin)
  message(FATAL_ERROR "the plug-in is not installed as a folder")
endif()

file(STRINGS ${entry} lines)
foreach(expected "Exec=LumivexSelvo" "Icon=com.lumivex.Selvo" "Categories=Graphics;Photography;")
  if(NOT expected IN_LIST lines)
    message(FATAL_ERROR "the desktop entry lacks ${expected}")
  endif()
endforeach()
find_program(validate desktop-file-validate)
if(validate)
  execute_process(COMMAND ${validate} ${entry} RESULT_VARIABLE valid OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT valid EQUAL 0 OR said)
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
