# What a Debian package adds to the install: the manual page, the service and its
# settings, the package's own documents, and CPack's description of the package.
# The settings file belongs in /etc, outside the prefix, so it is installed only
# into the package: a plain `cmake --install` leaves it out.

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

set(man_page ${CMAKE_CURRENT_BINARY_DIR}/tavrin-popup.1.gz)
add_custom_command(OUTPUT ${man_page}
  COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/man_page.sh $<TARGET_FILE:tavrin-popup>
          ${PROJECT_SOURCE_DIR}/docs/tavrin-popup.h2m ${man_page}
  DEPENDS tavrin-popup TavrinPopUp ${PROJECT_SOURCE_DIR}/cmake/man_page.sh ${PROJECT_SOURCE_DIR}/docs/tavrin-popup.h2m
  COMMENT "Writing the manual page from the help of tavrin-popup")
add_custom_target(tavrin_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(TAVRIN_PACKAGE_MAINTAINER "TavrinPopUp developers <tavrin-popup@example.org>"
    CACHE STRING "The Maintainer of the Debian package")
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)  # SOURCE_DATE_EPOCH, when set
configure_file(${PROJECT_SOURCE_DIR}/deploy/debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${GZIP} -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${changelog}
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_target(tavrin_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/deploy/debian/copyright DESTINATION ${doc_dir})

install(FILES ${PROJECT_SOURCE_DIR}/deploy/tavrin-popup.service DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/deploy/tavrin-popup.default DESTINATION /etc/default RENAME tavrin-popup
        COMPONENT settings EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrin-popup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVRIN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION httpd)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "server-side drop-down menu writer and its page host
TavrinPopUp writes a page's drop-down menu, its client script block and its
menu bar, from an XML or text menu file. The tavrin-popup host runs classic
server-side script pages that use it: one page to standard output, a menu
straight to HTML, or a whole site over HTTP, with a systemd service for the
last.")
# One package of every component, the settings in /etc among them.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The component library needs the platform library, which only the package holds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_PREFIX}/${TAVRIN_PRIVATE_LIBDIR})
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/dbgsym_repair.cmake)
# The maintainer scripts tell systemd of the unit; the platform library, in a folder
# of the host's own, needs no ldconfig, which CPack would otherwise call.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/deploy/debian/conffiles
    ${PROJECT_SOURCE_DIR}/deploy/debian/postinst ${PROJECT_SOURCE_DIR}/deploy/debian/prerm
    ${PROJECT_SOURCE_DIR}/deploy/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
