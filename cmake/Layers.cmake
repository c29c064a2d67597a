# The layers of src/ and the checks that keep them apart.
#
# Each library gets an include root of its own, build/include/<lib>, holding
# one link <lib> -> src/<lib>. A source still writes "platform/FileSystem.h",
# but the folder is on its include path only when its target links the
# library (or links one that links it), so an include across the layers that
# the link graph does not allow fails to compile.

set(VESK_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)

# vesk_include_root(<target> <lib>): makes build/include/<lib>/<lib> point at
# src/<lib> and gives <target> that root as its public include directory.
function(vesk_include_root target lib)
    set(root ${VESK_INCLUDE_ROOT}/${lib})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${lib} ${root}/${lib} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# vesk_check_no_qt(<target>...): stops the configure when one of the targets
# links a Qt library, directly or through any target it links. Both the
# LINK_LIBRARIES and the INTERFACE_LINK_LIBRARIES of every target on the way
# are followed.
function(vesk_check_no_qt)
    foreach(target IN LISTS ARGN)
        set(queue ${target})
        set(seen ${target})
        set(via_${target} ${target})
        while(queue)
            list(POP_FRONT queue current)
            if(NOT TARGET ${current})
                continue()
            endif()
            get_target_property(real ${current} ALIASED_TARGET)
            if(NOT real)
                set(real ${current})
            endif()
            set(links "")
            foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
                get_target_property(more ${real} ${property})
                if(more)
                    list(APPEND links ${more})
                endif()
            endforeach()
            foreach(link IN LISTS links)
                # A static library's private links show up as $<LINK_ONLY:x>.
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
                if(link MATCHES "^(\\$<|::@)" OR link IN_LIST seen)
                    continue()
                endif()
                list(APPEND seen ${link})
                set(via_${link} "${via_${current}} -> ${link}")
                if(link MATCHES "^Qt[0-9]*::" OR link MATCHES "(^|/)(lib)?Qt[0-9]+[A-Za-z]*(\\.|$)")
                    message(FATAL_ERROR
                        "${target} links Qt (${via_${link}}); only src/app may link Qt")
                endif()
                list(APPEND queue ${link})
            endforeach()
        endwhile()
    endforeach()
endfunction()
