# What `cmake --install` puts where. Windows: the programs and the library side by side. Linux: the
# layout of the Debian package (cmake/Package.cmake) under the prefix: the host program as bin/kavren,
# bin/kavren-cli, the application library and ONNX Runtime in the private folder lib/kavren (found
# through RPATH, never through the system library path), the desktop entry, hicolor icons, AppStream
# metainfo, manual pages and the Debian documentation.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS tessaly kavren-cli app RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  return()
endif()

set(KAVREN_PRIVATE_LIBDIR lib/kavren)
set_target_properties(tessaly kavren-cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${KAVREN_PRIVATE_LIBDIR}")
set_target_properties(app PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS kavren-cli tessaly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The host program is called kavren once installed; the build tree keeps its own name.
install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tessaly\"
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kavren\")")
install(TARGETS app LIBRARY DESTINATION ${KAVREN_PRIVATE_LIBDIR})
install(FILES ${CMAKE_BINARY_DIR}/lib/libonnxruntime.so.1 DESTINATION ${KAVREN_PRIVATE_LIBDIR})

set(linux_assets ${PROJECT_SOURCE_DIR}/assets/linux)
install(FILES ${linux_assets}/kavren.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${linux_assets}/com.example.orbisk.kavren.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/brand/icons/kavren-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kavren.png)
endforeach()
# The system-wide model folder: the package documents it and never fills it.
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_DATADIR}/kavren/models)
# The manifest of the model the window and kavren-cli download on request (the program holds a copy too).
install(FILES ${PROJECT_SOURCE_DIR}/assets/models/model_manifest.json DESTINATION ${CMAKE_INSTALL_DATADIR}/kavren)

# Debian wants the changelog, the manual pages and long texts compressed, at the highest level and
# without a timestamp, so the package is the same each time it is built.
function(kavren_install_compressed source destination)
  get_filename_component(name ${source} NAME)
  set(compressed ${CMAKE_BINARY_DIR}/compressed/${destination}/${name}.gz)
  get_filename_component(folder ${compressed} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${compressed} COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

set(docs ${CMAKE_INSTALL_DATADIR}/doc/kavren)
kavren_install_compressed(${linux_assets}/kavren.1 ${CMAKE_INSTALL_MANDIR}/man1)
kavren_install_compressed(${linux_assets}/kavren-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)
kavren_install_compressed(${linux_assets}/changelog ${docs})
kavren_install_compressed(${ONNXRUNTIME_ROOT}/ThirdPartyNotices.txt ${docs}/onnxruntime)
install(FILES ${linux_assets}/copyright ${linux_assets}/README.Debian DESTINATION ${docs})
install(FILES ${linux_assets}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kavren)
