# What `cmake --install` puts where, and the packages CPack makes from the same rules.
#
#   Linux (the `cli` preset): tagloom-link, its manual page, its bash completion, the
#     README and the licence, under the usual prefix folders; CPack makes a .deb of them.
#   Windows (the `win32` preset): tagloom.exe, tagloom-link.exe, the help page, the README
#     and the licence side by side in one folder; CPack makes a .zip of it.
#
# The version of every file and package is the project's version.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_VENDOR "The Tagloom developers")
set(CPACK_PACKAGE_CONTACT "The Tagloom developers <developers@tagloom.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tagloom.example/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(NOT WIN32)
    include(GNUInstallDirs)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/tagloom-link)

    # The manual page gets the version filled in and is compressed as Debian wants it
    # (gzip -n: no name or time stamp inside, so the same page gives the same bytes).
    configure_file(packaging/tagloom-link.1.in packaging/tagloom-link.1 @ONLY)
    set(manpage ${PROJECT_BINARY_DIR}/packaging/tagloom-link.1.gz)
    add_custom_command(OUTPUT ${manpage}
        COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/packaging/tagloom-link.1 > ${manpage}
        DEPENDS ${PROJECT_BINARY_DIR}/packaging/tagloom-link.1
        VERBATIM)
    add_custom_target(tagloom-link-manpage DEPENDS ${manpage})
    # Built with the program, so that building tagloom-link alone is enough to install.
    add_dependencies(tagloom-link tagloom-link-manpage)

    install(TARGETS tagloom-link RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES packaging/tagloom-link.bash RENAME tagloom-link
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    install(FILES README.md DESTINATION ${docdir})
    install(FILES LICENSE RENAME copyright DESTINATION ${docdir})

    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGE_NAME tagloom-link)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tagloom-link_VERSION_ARCH.deb
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wrap the keywords of a Tagloom table in HTML links")
    # The long description; the summary above is its first line in the package.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tagloom-link applies a Tagloom keyword table to text and HTML files, for
pages built by static-site generators, Makefiles and scripts: every
occurrence of each keyword is wrapped in an HTML anchor to its link. It
can leave markup and existing links alone, link whole words only, ignore
letter case and rewrite files in place, and checks tables for problems.")
else()
    # Windows users read plain .txt files with CR LF line ends.
    function(tagloom_install_as_windows_text source name)
        file(READ ${source} text)
        string(REPLACE "\n" "\r\n" text "${text}")
        file(WRITE ${PROJECT_BINARY_DIR}/packaging/${name} "${text}")
        install(FILES ${PROJECT_BINARY_DIR}/packaging/${name} DESTINATION .)
    endfunction()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md LICENSE)

    install(TARGETS tagloom tagloom-link RUNTIME DESTINATION .)
    install(FILES res/help.htm DESTINATION .)
    tagloom_install_as_windows_text(README.md README.txt)
    tagloom_install_as_windows_text(LICENSE LICENSE.txt)

    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_NAME tagloom)
    set(CPACK_PACKAGE_FILE_NAME tagloom-${PROJECT_VERSION}-win32)  # also the folder inside
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tagloom: keywords into links")
endif()

include(CPack)
