# What `cmake --install` puts where (GNU layout under the prefix): the
# programs, the sample library, the manual pages (compressed, as Debian
# wants them) and the docs.
include(GNUInstallDirs)

foreach(program tst tstbib tstres)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
# The results store's engine module, private to the programs: they look for
# it at <their dir>/../${TST_MODULE_DIR}, so it goes there whatever the libdir.
install(TARGETS tst_results_engines LIBRARY DESTINATION ${TST_MODULE_DIR})

# The sample library as the build makes it from examples/*.tst.
install(FILES ${TST_SAMPLE_LIBRARY} DESTINATION ${CMAKE_INSTALL_DATADIR}/tst)

# man/<name>.1 for every program that is built, made at install time with
# the installed sample library's real path (InstallManPage.cmake).
find_program(TST_GZIP gzip REQUIRED)
foreach(program tst tstbib tstres)
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  if(TARGET ${program} AND EXISTS ${page})
    install(CODE "
      set(TST_PAGE \"${page}\")
      set(TST_STAGED \"${PROJECT_BINARY_DIR}/man/installed/${program}.1\")
      set(TST_GZIP \"${TST_GZIP}\")
      set(TST_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
      set(TST_MANDIR \"${CMAKE_INSTALL_MANDIR}\")
      include(\"${PROJECT_SOURCE_DIR}/cmake/InstallManPage.cmake\")")
  endif()
endforeach()

set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
  COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" ${TST_GZIP} ${PROJECT_SOURCE_DIR}/packaging/changelog
          ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(tst_changelog ALL DEPENDS ${changelog})

# The docs keep the tree's layout, so the README's "docs/..." names still hold.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB docs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${docs} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
