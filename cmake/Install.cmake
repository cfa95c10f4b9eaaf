# What `cmake --install` puts where: the programs, their libraries (found through the install RPATH
# $ORIGIN/../lib) and, on Linux, the desktop entry with the app logo in the hicolor icon theme.
include(GNUInstallDirs)

install(TARGETS tessaly kavren-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS app LIBRARY DESTINATION lib RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(NOT WIN32)
  install(FILES ${CMAKE_BINARY_DIR}/lib/libonnxruntime.so.1 DESTINATION lib)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/linux/kavren.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256 512)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/brand/icons/kavren-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kavren.png)
  endforeach()
endif()
