# Run by `cmake --install` (and cpack) for each manual page: the page names
# the installed sample library by its real path, known only now (the prefix
# may be given at install time: --prefix ~/.local), so it is made here from
# man/<name>.1, compressed with gzip -n (no time stamp, so two builds give the
# same package) and installed. Set by the caller: TST_PAGE, TST_STAGED,
# TST_GZIP, TST_DATADIR, TST_MANDIR (GNUInstallDirs' relative or absolute dirs).
foreach(dir TST_DATADIR TST_MANDIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(sample "${TST_DATADIR_FULL}/tst/tst.bib")
# A backslash is roff's escape character.
string(REPLACE "\\" "\\e" sample "${sample}")
file(READ "${TST_PAGE}" text)
string(REPLACE "/usr/share/tst/tst.bib" "${sample}" text "${text}")
get_filename_component(dir "${TST_STAGED}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${TST_STAGED}" "${text}")
execute_process(COMMAND "${TST_GZIP}" -9 -n -f "${TST_STAGED}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip ${TST_STAGED} failed")
endif()
file(INSTALL DESTINATION "${TST_MANDIR_FULL}/man1" TYPE FILE FILES "${TST_STAGED}.gz")
