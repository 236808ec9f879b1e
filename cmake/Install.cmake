# Desktop integration: the application icon drawn at build time, and what
# `cmake --install` puts under the prefix (programs, desktop entry, icons, man pages).
include(GNUInstallDirs)

set(PELMORA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(PELMORA_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

add_executable(pelmora-make-icons
  ${PROJECT_SOURCE_DIR}/src/app/make_icons_main.cpp ${PROJECT_SOURCE_DIR}/src/viewer/AppIconPainter.cpp)
target_include_directories(pelmora-make-icons PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(pelmora-make-icons PRIVATE Qt6::Gui)

set(icon_files)
foreach(size IN LISTS PELMORA_ICON_SIZES)
  set(icon ${PELMORA_ICON_DIR}/${size}x${size}/apps/pelmora.png)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND pelmora-make-icons ${PELMORA_ICON_DIR} ${PELMORA_ICON_SIZES}
  DEPENDS pelmora-make-icons
  COMMENT "Drawing the application icon")
add_custom_target(icons ALL DEPENDS ${icon_files})

install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/pelmora.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/resources/pelmora.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
configure_file(${PROJECT_SOURCE_DIR}/doc/pelmora.1 ${CMAKE_BINARY_DIR}/man/pelmora.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/man/pelmora.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET pelmora-batch)
  install(TARGETS pelmora-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Its manual page comes with the program once written; the install test asks for it.
  if(EXISTS ${PROJECT_SOURCE_DIR}/doc/pelmora-batch.1)
    configure_file(${PROJECT_SOURCE_DIR}/doc/pelmora-batch.1 ${CMAKE_BINARY_DIR}/man/pelmora-batch.1 @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/man/pelmora-batch.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()
