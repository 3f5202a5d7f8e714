# The Debian package (`cpack -G DEB` in the build directory): what the
# install rules put under /usr, with the run-time dependencies computed by
# dpkg-shlibdeps from the binaries (the ncursesw, SQLite and C++ run-times).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tst)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tst developers")
set(CPACK_PACKAGE_CONTACT "The tst developers <tst@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode test-administration program")
# The synopsis above is the Description's first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "tst opens a test library, lets the user take one of its tests and shows
the result on the screen and in a results file. Tests are branching
questionnaires with up to ten answers per question, points on five scales,
optional random order and a time limit. The interface is Russian, in code
page 866, on an 80x25 colour terminal screen with pull-down menus, windows,
pick lists and the mouse. The authoring tool tstbib builds libraries from
UTF-8 text, writes them back as text, lists and checks them. With a
results store (an SQLite file) every run is recorded as data: who took
which test when, each answer, the totals; the results tool tstres lists,
shows, exports (CSV, JSON Lines) and merges the stores.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
