# Manual pages, section 1, built with the programs. numbrook-cli's page is
# made by help2man from its own --help and --version, so the page and the
# help never drift apart; the window programs take no options, and their
# pages are short roff sources of their own. Every page is installed
# compressed with gzip -9n, as Debian expects.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)

# A fixed date keeps the pages byte-for-byte the same from build to build.
set(NUMBROOK_MAN_DATE_EPOCH 1797120000)  # 2026-12-13

# Compresses `input` into `output` (input.gz) with gzip -9n.
function(numbrook_gzip input output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9n -f -k ${input}
    DEPENDS ${input}
    VERBATIM)
endfunction()

set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${man_dir})
set(man_pages)
foreach(program Numbrook Tallisk)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.1.in ${man_dir}/${program}.1 @ONLY)
  numbrook_gzip(${man_dir}/${program}.1 ${man_dir}/${program}.1.gz)
  list(APPEND man_pages ${man_dir}/${program}.1.gz)
endforeach()

if(HELP2MAN)
  set(h2m ${CMAKE_CURRENT_SOURCE_DIR}/man/numbrook-cli.h2m)
  add_custom_command(OUTPUT ${man_dir}/numbrook-cli.1
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${NUMBROOK_MAN_DATE_EPOCH}
            ${HELP2MAN} --no-info --section=1 --include=${h2m}
            --output=${man_dir}/numbrook-cli.1 $<TARGET_FILE:numbrook-cli>
    DEPENDS numbrook-cli ${h2m}
    COMMENT "Writing the manual page of numbrook-cli from its --help"
    VERBATIM)
  numbrook_gzip(${man_dir}/numbrook-cli.1 ${man_dir}/numbrook-cli.1.gz)
  list(APPEND man_pages ${man_dir}/numbrook-cli.1.gz)
else()
  message(WARNING "help2man not found: numbrook-cli gets no manual page "
                  "(scripts/setup-deps.sh installs it)")
endif()

add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
