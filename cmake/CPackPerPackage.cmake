# Read by cpack once for each package it makes: the .deb takes the ledgerix that keeps its run log
# in the user's state directory, the .tar.gz the one that keeps it beside itself; both take the
# common files (dbfdump, the README). The build directory and project come from cpack's own
# setting, which installs everything.
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 ledgerix_build)
list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 ledgerix_project)
if(CPACK_GENERATOR STREQUAL "DEB")
  set(ledgerix_own installed)
else()
  set(ledgerix_own portable)
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${ledgerix_build};${ledgerix_project};common;/"
  "${ledgerix_build};${ledgerix_project};${ledgerix_own};/")
