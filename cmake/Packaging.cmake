# `make deb`: a Debian package of the build (CPack's DEB generator) with the dependencies
# that dpkg-shlibdeps finds in the binaries, the copyright file and the compressed changelog
# Debian wants in share/doc/vellumi.
set(VELLUMI_DEB_DOC ${CMAKE_BINARY_DIR}/share/doc/vellumi)
add_custom_command(OUTPUT ${VELLUMI_DEB_DOC}/changelog.gz
                   COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${VELLUMI_DEB_DOC}/changelog.gz
                   DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog VERBATIM)
add_custom_target(vellumi_changelog ALL DEPENDS ${VELLUMI_DEB_DOC}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${VELLUMI_DEB_DOC}/changelog.gz
        DESTINATION share/doc/vellumi)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Vellumi developers <vellumi@vellumi.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellumi.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fast picture browser with a thumbnail mosaic")
# The long description, as paragraphs; CPack indents it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION "Vellumi shows the pictures of a directory as a mosaic of thumbnails and
keeps every thumbnail it makes in a disk cache, so that a directory opens at
once the second time. It shows pictures at full size, moves them to the
trash, sorts them, exports a selection into other formats and plays slide
shows.

It reads BMP, GIF, PCX, Photo CD, TIFF, ICO, JPEG, PNG, WebP, WMF and QLB
pictures and writes BMP, GIF, PCX, TIFF, JPEG and PNG.")
include(CPack)
