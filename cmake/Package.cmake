# The Debian package, built by CPack from the install rules (scripts/package). The libraries it
# needs are found by dpkg-shlibdeps; what the program loads without linking is named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME meresszim)
set(CPACK_PACKAGE_VENDOR "the meresszim developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulated measurements for teaching design of experiments")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A desktop program with Hungarian texts (Mérések szimulációja) for\n"
  "teaching design of experiments. The student sets the factors of an\n"
  "experiment and receives a simulated measurement: the value of a hidden\n"
  "second-order model plus random error. Measurements can be logged into\n"
  "data files (.sta, .csv, .xlsx, .sav or .dta), and a series mode writes\n"
  "a simulated result for every run of a design file. The same works from\n"
  "the command line. A class mode keeps every student's experiment with\n"
  "the instructor: a class server (meresszim class serve) gives each\n"
  "student the page and measures with the student's own variant, logging\n"
  "every measurement.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MERESSZIM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's Hungarian texts and the window's font are files the program loads, not libraries.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-extra")

include(CPack)
