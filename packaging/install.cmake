# Installing the system as a Linux library and desktop program, and its Debian package.
#
# `cmake --install BUILD [--prefix P]` puts, under the GNU directories of the prefix:
#   lib/            libvesko32, libScriba32, libDerivo, libisis32 (each .so.1.0.0, its soname
#                   link .so.1 and the link .so for linking), libveskoudc.so.1 (the program's
#                   own library: no header, so no link for linking), pkg-config files and the
#                   CMake package Vesko
#   include/vesko/  vesko32.h, scriba32.h, derivo.h, isis32.h
#   bin/            veskoudc, veskodb, veskoweb
#   share/vesko/data/         the sample databases with their formats, menus, INI file and
#                   the UDC database's index definition
#   share/vesko/workstation/  the workstation's sample configuration, message file, help
#                   file, catalogue and parameter files, whose directories (../data/) are
#                   relative to it; veskoudc's first start copies it (shell/user_directory.h)
#   share/applications, share/icons  the desktop entry and the icon of veskoudc
#   share/vesko/web/          the systemd unit and the nginx configuration that put
#                   several veskoweb processes behind a reverse proxy
#   share/man/man1  veskodb.1 (made from its help texts), veskoudc.1 and veskoweb.1
#   share/doc/vesko the copyright and the changelog
# Static cores, tests, benchmarks and fuzz targets are not installed. Programs find the
# libraries through a run path relative to themselves, so the tree works in any prefix.
#
# ./package.sh makes the Debian package of the same tree with CPack.
include(CMakePackageConfigHelpers)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(VESKO_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VESKO_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)
set(VESKO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vesko)

# --- Libraries and programs ---------------------------------------------------------------
# Each public library: its target, the name of its pkg-config file and Vesko:: target, what
# it requires of the others, its header and its description.
set(VESKO_PUBLIC_LIBRARIES vesko32 Scriba32 Derivo isis32)
set(vesko32_package_name vesko32)
set(vesko32_requires "")
set(vesko32_header vesko32.h)
set(vesko32_description "Database engine: master, cross-reference and inverted files, formats")
set(Scriba32_package_name scriba32)
set(Scriba32_requires isis32)
set(Scriba32_header scriba32.h)
set(Scriba32_description "Format language interpreter over the records of isis32")
set(Derivo_package_name derivo)
set(Derivo_requires "")
set(Derivo_header derivo.h)
set(Derivo_description "Russian word ending normalizer, code page 866")
set(isis32_package_name isis32)
set(isis32_requires "")
set(isis32_header isis32.h)
set(isis32_description "Database library of the workstation: records, terms and searches")

foreach(library IN LISTS VESKO_PUBLIC_LIBRARIES ITEMS workstation)
  set_target_properties(${library} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endforeach()
foreach(library IN LISTS VESKO_PUBLIC_LIBRARIES)
  set_target_properties(${library} PROPERTIES EXPORT_NAME ${${library}_package_name})
endforeach()
# A program of libScriba32 calls libisis32 to put records on its shelves.
target_link_libraries(Scriba32 INTERFACE isis32)

# Installed run paths: the libraries find each other beside themselves, the programs in the
# library directory relative to theirs.
file(RELATIVE_PATH VESKO_LIBDIR_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(Scriba32 workstation PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(veskoudc veskoweb PROPERTIES INSTALL_RPATH "$ORIGIN/${VESKO_LIBDIR_FROM_BINDIR}")

install(TARGETS ${VESKO_PUBLIC_LIBRARIES} EXPORT VeskoTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesko)
install(TARGETS workstation LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_SKIP)
install(TARGETS veskoudc veskodb veskoweb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(library IN LISTS VESKO_PUBLIC_LIBRARIES)
  install(FILES ${CMAKE_SOURCE_DIR}/include/${${library}_header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vesko)
endforeach()

# --- CMake package ------------------------------------------------------------------------
install(EXPORT VeskoTargets NAMESPACE Vesko:: DESTINATION ${VESKO_CMAKE_PACKAGE_DIR})
configure_package_config_file(${VESKO_PACKAGING_DIR}/VeskoConfig.cmake.in
  ${VESKO_PACKAGING_BINARY_DIR}/VeskoConfig.cmake INSTALL_DESTINATION ${VESKO_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${VESKO_PACKAGING_BINARY_DIR}/VeskoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${VESKO_PACKAGING_BINARY_DIR}/VeskoConfig.cmake ${VESKO_PACKAGING_BINARY_DIR}/VeskoConfigVersion.cmake
  DESTINATION ${VESKO_CMAKE_PACKAGE_DIR})

# --- pkg-config files ---------------------------------------------------------------------
# Written at configure time with the prefix left open, and given the prefix of the install
# itself (`--prefix`, or CPack's) when they are installed.
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(VESKO_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(VESKO_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
string(APPEND VESKO_PC_INCLUDEDIR /vesko)
set(VESKO_PREFIX_AT_INSTALL "@VESKO_PREFIX_AT_INSTALL@")
foreach(library IN LISTS VESKO_PUBLIC_LIBRARIES)
  set(VESKO_PC_NAME ${${library}_package_name})
  set(VESKO_PC_DESCRIPTION ${${library}_description})
  set(VESKO_PC_REQUIRES ${${library}_requires})
  set(VESKO_PC_LIBRARY ${library})
  set(open ${VESKO_PACKAGING_BINARY_DIR}/pkgconfig-open/${VESKO_PC_NAME}.pc)
  set(installed ${VESKO_PACKAGING_BINARY_DIR}/pkgconfig/${VESKO_PC_NAME}.pc)
  configure_file(${VESKO_PACKAGING_DIR}/library.pc.in ${open} @ONLY)
  install(CODE "
    file(READ \"${open}\" text)
    string(REPLACE \"@VESKO_PREFIX_AT_INSTALL@\" \"\${CMAKE_INSTALL_PREFIX}\" text \"\${text}\")
    file(WRITE \"${installed}\" \"\${text}\")")
  install(FILES ${installed} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# --- Sample databases and the workstation's files -----------------------------------------
set(VESKO_BUILT_DATA ${CMAKE_BINARY_DIR}/data)
set(VESKO_SAMPLE_DATABASE_FILES)
foreach(database UDC UDCEN MORPH)
  foreach(extension mst xrf cnt n01 l01 n02 l02 ifp)
    list(APPEND VESKO_SAMPLE_DATABASE_FILES ${VESKO_BUILT_DATA}/${database}.${extension})
  endforeach()
endforeach()
foreach(file UDC.pft UDCBRF.pft UDCREF.pft UDCCLASS.MNU UDC.ini UDC.idx UDCEN.pft UDCCLASSEN.MNU UDCEN.ini)
  list(APPEND VESKO_SAMPLE_DATABASE_FILES ${VESKO_BUILT_DATA}/${file})
endforeach()
install(FILES ${VESKO_SAMPLE_DATABASE_FILES} DESTINATION ${VESKO_INSTALL_SHARE_DIR}/data)

# The parameter files of the build name the build's data directory; the installed ones name
# the data directory beside the workstation's files, relative to them.
set(VESKO_INSTALLED_PARAMETER_FILES)
foreach(database UDC UDCEN MORPH)
  set(output ${VESKO_PACKAGING_BINARY_DIR}/workstation/${database}.PAR)
  add_custom_command(OUTPUT ${output}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/data/encode_text.py --encoding cp1251 --set DATA_DIR=../data
            ${CMAKE_SOURCE_DIR}/data/${database}.PAR ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/data/encode_text.py ${CMAKE_SOURCE_DIR}/data/${database}.PAR
    COMMENT "Writing the installed ${database}.PAR")
  list(APPEND VESKO_INSTALLED_PARAMETER_FILES ${output})
endforeach()
add_custom_target(vesko_installed_parameter_files ALL DEPENDS ${VESKO_INSTALLED_PARAMETER_FILES})
install(FILES ${VESKO_BUILT_DATA}/veskor0.ini ${VESKO_BUILT_DATA}/VESKOMSG.TXT ${VESKO_BUILT_DATA}/wrvesko.hlp
              ${VESKO_BUILT_DATA}/dbnam3.mnu ${VESKO_BUILT_DATA}/VESKOMSG.en.TXT ${VESKO_BUILT_DATA}/wrvesko.en.hlp
              ${VESKO_BUILT_DATA}/dbnam3.en.mnu ${VESKO_INSTALLED_PARAMETER_FILES}
  DESTINATION ${VESKO_INSTALL_SHARE_DIR}/workstation)

# --- Desktop entry, icon, manual pages, documents -----------------------------------------
install(FILES ${VESKO_PACKAGING_DIR}/veskoudc.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VESKO_PACKAGING_DIR}/veskoudc.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# veskodb's page comes from its help texts, rebuilt whenever veskodb is.
set(VESKO_MAN_DIR ${VESKO_PACKAGING_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${VESKO_MAN_DIR})
add_custom_command(OUTPUT ${VESKO_MAN_DIR}/veskodb.1 ${VESKO_MAN_DIR}/veskodb.1.gz
  COMMAND Python3::Interpreter ${VESKO_PACKAGING_DIR}/help_to_man.py $<TARGET_FILE:veskodb> --title veskodb
          --source "vesko ${PROJECT_VERSION}" --output ${VESKO_MAN_DIR}/veskodb.1 --gzip ${VESKO_MAN_DIR}/veskodb.1.gz
  DEPENDS veskodb ${VESKO_PACKAGING_DIR}/help_to_man.py
  COMMENT "Writing the manual page of veskodb from its help texts")
# Compressed as Debian wants them, and the same bytes on every build.
set(VESKO_COMPRESSED)
foreach(pair veskoudc.1:man/veskoudc.1.gz veskoweb.1:man/veskoweb.1.gz changelog:doc/changelog.gz)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 output)
  add_custom_command(OUTPUT ${VESKO_PACKAGING_BINARY_DIR}/${output}
    COMMAND Python3::Interpreter ${VESKO_PACKAGING_DIR}/compress.py ${VESKO_PACKAGING_DIR}/${source}
            ${VESKO_PACKAGING_BINARY_DIR}/${output}
    DEPENDS ${VESKO_PACKAGING_DIR}/compress.py ${VESKO_PACKAGING_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND VESKO_COMPRESSED ${VESKO_PACKAGING_BINARY_DIR}/${output})
endforeach()
add_custom_target(vesko_manual_pages ALL DEPENDS ${VESKO_MAN_DIR}/veskodb.1.gz ${VESKO_COMPRESSED})
install(FILES ${VESKO_MAN_DIR}/veskodb.1.gz ${VESKO_PACKAGING_BINARY_DIR}/man/veskoudc.1.gz
              ${VESKO_PACKAGING_BINARY_DIR}/man/veskoweb.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VESKO_PACKAGING_DIR}/web/veskoweb@.service ${VESKO_PACKAGING_DIR}/web/nginx.conf
  DESTINATION ${VESKO_INSTALL_SHARE_DIR}/web)
install(FILES ${VESKO_PACKAGING_DIR}/copyright ${VESKO_PACKAGING_BINARY_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(VESKO_TESTS)
  # The page holds every command of veskodb and all of each command's help text.
  add_test(NAME packaging_veskodb_manual_page
    COMMAND Python3::Interpreter ${VESKO_PACKAGING_DIR}/tests/manual_page_test.py
            $<TARGET_FILE:veskodb> ${VESKO_MAN_DIR}/veskodb.1)
  # Two web servers behind nginx with the shipped configuration, all on loopback.
  add_test(NAME web_behind_nginx
    COMMAND ${VESKO_PACKAGING_DIR}/web/tests/proxy_test.sh $<TARGET_FILE:veskoweb> ${CMAKE_BINARY_DIR}/data
            ${VESKO_PACKAGING_DIR}/web/nginx.conf)
endif()

# --- Debian package (./package.sh) --------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesko)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vesko developers")
# The licence: MIT (SPDX-License-Identifier: MIT); the package carries it in its copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CONTACT "The Vesko developers <developers@vesko.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "library catalogue and UDC classification workstation")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Vesko keeps a library's catalogue and classification in record databases
(master file, cross-reference file and an inverted file of terms) and shows
them to readers.
.
The package holds the desktop program veskoudc, a reader's navigator and
search over the Universal Decimal Classification in Russian and English; the read-only
web server veskoweb, which serves the same classification to many desks as
pages and a JSON API; the command-line tool veskodb, which creates, fills, indexes and inspects databases; the
libraries libvesko32 (the database engine), libScriba32 (the format
language), libDerivo (the Russian word ending normalizer) and libisis32 with
their C headers, pkg-config files and CMake package; and sample UDC
databases in Russian and English and a morphology database that veskoudc
opens on its first start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps finds them in the programs and libraries; a shlibs file
# for the libraries that other packages link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library that a program links: Qt's translation of its own dialogs, which the
# workstation loads in Russian.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VESKO_PACKAGING_DIR}/debian/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
