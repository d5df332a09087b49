# Hardened as Debian builds its packages: a stack protector, checked string and memory calls, read-only relocations
# bound at start. The fuzz and sanitizer builds leave it out: their sanitizers check the same and more, and the
# checked calls hide faults from them.
option(PALLIMOR_HARDENING "Build with the stack protector, _FORTIFY_SOURCE and full RELRO" ON)

# Whether the compiler of `language` defines _FORTIFY_SOURCE by itself with the build's own flags: some compilers
# (Ubuntu's, Fedora's) do whenever they optimise, and a packager's flags may name a level of their own.
function(pallimor_compiler_defines_fortify language result)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  separate_arguments(flags UNIX_COMMAND "${CMAKE_${language}_FLAGS} ${CMAKE_${language}_FLAGS_${config}}")
  if(language STREQUAL "CXX")
    set(source_kind c++)
  else()
    set(source_kind c)
  endif()
  execute_process(COMMAND "${CMAKE_${language}_COMPILER}" ${flags} -x ${source_kind} -dM -E /dev/null
    OUTPUT_VARIABLE macros ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND macros MATCHES "#define _FORTIFY_SOURCE ")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(PALLIMOR_HARDENING AND NOT PALLIMOR_FUZZ)
  add_compile_options(-fstack-protector-strong -Werror=format-security)
  # Checked calls need the optimiser to see sizes; an unoptimised build would only be told so in every file. Where the
  # compiler defines the level already, it keeps its own: a second definition would warn in every file.
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  foreach(language IN ITEMS C CXX)
    if(NOT language IN_LIST languages)
      continue()
    endif()
    pallimor_compiler_defines_fortify(${language} defined_already)
    if(NOT defined_already)
      add_compile_definitions(
        $<$<AND:$<COMPILE_LANGUAGE:${language}>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>)
    endif()
  endforeach()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
