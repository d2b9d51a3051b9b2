# The Debian package of the whole tool set: `cpack -G DEB` in the build tree.
# The maintainer and the home page are cache variables of packaging/.
set(CPACK_PACKAGE_NAME numbrook)
set(CPACK_PACKAGE_VENDOR "The Numbrook developers")
set(CPACK_PACKAGE_CONTACT "${NUMBROOK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NUMBROOK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NUMBROOK_PROJECT_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "IMEI/MEID batch generator, check-digit verifier and MD5 library")
# Lines of the extended description stay within 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Numbrook writes long lists of IMEI or MEID numbers with their check\n"
    "characters and completes text files of bodies; numbrook-cli does the same\n"
    "from scripts. Tallisk completes single IMEI bodies and writes imei.csv for\n"
    "a range of serials. Md5.fne is a shared library with a C interface for MD5\n"
    "digests.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Qt and C++ runtime libraries come from the binaries themselves; the
# fonts that the windows' Chinese faces map to are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-arphic-uming, fonts-wqy-microhei")
# Stripped programs and library; what stripping takes goes to the
# numbrook-dbgsym .ddeb beside the package.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# dpkg runs ldconfig once after all packages are in, through its trigger,
# instead of maintainer scripts (which DebPostBuild.cmake takes out again).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebPostBuild.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
