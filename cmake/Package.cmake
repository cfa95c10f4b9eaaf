# The Debian package of the Linux install layout (cmake/Install.cmake): `cpack` in a release tree
# writes kavren_<version>_<arch>.deb. scripts/package.sh builds and checks it.
if(WIN32)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavren)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_VENDOR Orbisk)
set(CPACK_PACKAGE_CONTACT "Orbisk <packages@orbisk.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the original digital file of a printed photograph")
set(CPACK_PACKAGE_DESCRIPTION "Kavren helps a photo studio find the original file of a customer's print.
It scans the folders of the studio's archive in the background, keeps a
thumbnail and a visual embedding of every image and watches the folders for
changes. To search, the print is photographed with a webcam or picked as an
image file; Kavren finds the boundary of the print and looks up the nearest
photo, offline.
.
The CLIP image model clip_vit_b32.onnx is not part of this package; see
/usr/share/doc/kavren/README.Debian for where to put it.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://orbisk.example.com)
# The libraries linked (Qt, SQLite, TurboJPEG, OpenCV's core, imgproc, features2d, calib3d and flann) become
# dependencies on their Debian packages through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plugins the binaries load at run time, which shlibdeps cannot see: the X11 platform, the image
# formats of an archive and the GStreamer elements the camera's capture pipeline is built from; and the
# certificate authorities the model's HTTPS download is checked against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-bad")

include(CPack)
