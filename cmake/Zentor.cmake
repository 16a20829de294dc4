# Shared build helpers.

set(ZENTOR_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(ZENTOR_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(ZENTOR_VERSION_PATCH ${PROJECT_VERSION_PATCH})
set(ZENTOR_VERSION_TWEAK ${PROJECT_VERSION_TWEAK})

if(ZENTOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
elseif(ZENTOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZENTOR_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own targets.
function(zentor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZENTOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE
    ZENTOR_VERSION_MAJOR=${ZENTOR_VERSION_MAJOR}
    ZENTOR_VERSION_MINOR=${ZENTOR_VERSION_MINOR}
    ZENTOR_VERSION_PATCH=${ZENTOR_VERSION_PATCH}
    ZENTOR_VERSION_TWEAK=${ZENTOR_VERSION_TWEAK})
endfunction()

# A static library from every source of a folder.
function(zentor_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.def ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  zentor_warnings(${name})
endfunction()

# One Qt Test executable, registered with CTest; GUI tests run offscreen.
function(zentor_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  zentor_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT ${ARG_TIMEOUT})
  if(ZENTOR_SANITIZE STREQUAL "thread")
    # Qt is not built with the sanitizer: what its own code does under its
    # own futex locks (posted events, QThread::wait, its thread pool) is not
    # seen as synchronised. Accesses made by Qt's code are left out; ours are
    # all checked.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=0 ignore_noninstrumented_modules=1 second_deadlock_stack=1 suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
  endif()
endfunction()

# Collects into OUT the libraries of our own that TARGET links, directly or
# through others, whose sources lie under FOLDER (relative to the project).
function(zentor_linked_from target folder out)
  set(seen)
  set(found)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(dir ${current} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel STREQUAL folder OR rel MATCHES "^${folder}/")
      list(APPEND found ${current})
    endif()
    get_target_property(libs ${current} LINK_LIBRARIES)
    get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib AND NOT lib MATCHES "-NOTFOUND$")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# A test that fails while TARGET links a library built from FOLDER.
function(zentor_forbid_link name target folder)
  zentor_linked_from(${target} ${folder} found)
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
    "-DTARGET=${target}" "-DFOLDER=${folder}" "-DFOUND=${found}"
    -P ${PROJECT_SOURCE_DIR}/cmake/ForbiddenLinks.cmake)
endfunction()
