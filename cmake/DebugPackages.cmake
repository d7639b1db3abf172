# Run by cpack after it made the packages: its -dbgsym packages list their
# files in md5sums by the build folder's path and carry no documentation.
# Each is made again as Debian's own are: md5sums of the packaged paths, and
# /usr/share/doc/NAME-dbgsym a link to the documentation of NAME.
# They are still in cpack's own folder, copied to the output folder after this.
set(debug_packages ${CPACK_PACKAGE_FILES})
list(FILTER debug_packages INCLUDE REGEX "-dbgsym_[^/]*\\.ddeb$")
foreach(ddeb ${debug_packages})
    get_filename_component(file_name ${ddeb} NAME)
    string(REGEX REPLACE "_.*" "" package ${file_name})
    string(REGEX REPLACE "-dbgsym$" "" parent ${package})
    get_filename_component(folder ${ddeb} DIRECTORY)
    set(tree ${folder}/_dbgsym/${package})
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${folder}/_dbgsym)
    execute_process(COMMAND dpkg-deb -R ${ddeb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${parent} ${tree}/usr/share/doc/${package} SYMBOLIC)
    file(GLOB_RECURSE debug_files RELATIVE ${tree} ${tree}/usr/lib/debug/*)
    list(SORT debug_files)
    execute_process(COMMAND md5sum ${debug_files} WORKING_DIRECTORY ${tree}
                    OUTPUT_FILE ${tree}/DEBIAN/md5sums COMMAND_ERROR_IS_FATAL ANY)
    # Debug files are data, not programs.
    foreach(debug_file ${debug_files})
        file(CHMOD ${tree}/${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endforeach()
    execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${ddeb}
                    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${folder}/_dbgsym)
endforeach()
