# The experiments: experiments/NAME/EXP.patch is a small change to program NAME's sources. Each
# becomes the target NAME-try-EXP, built only on demand (./demos try NAME EXP, the gallery, the
# experiment suite): the patched copies of the files it changes are made in
# bin/try/NAME-EXP/src/, and the program is built from them and the unchanged rest into
# bin/try/NAME-EXP/NAME, under the program's own name, so that its window title is the same.
# A patch that no longer applies exactly (no fuzz) stops that build, naming the patch.
find_program(DEMO_PATCH patch)
file(GLOB DEMO_EXPERIMENT_PATCHES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/experiments/*/*.patch)
set(DEMO_EXPERIMENTS "")
if(DEMO_EXPERIMENT_PATCHES AND NOT DEMO_PATCH)
  message(STATUS "No patch program: the experiments cannot be built (Debian: patch)")
  return()
endif()

foreach(patch_file ${DEMO_EXPERIMENT_PATCHES})
  get_filename_component(exp ${patch_file} NAME_WE)
  get_filename_component(name ${patch_file} DIRECTORY)
  get_filename_component(name ${name} NAME)
  if(NOT DEFINED DEMO_FOLDER_${name})
    message(FATAL_ERROR "${patch_file}: programs.txt has no program ${name}")
  endif()
  set(folder ${DEMO_FOLDER_${name}})
  set(sources ${folder}/${name}.cpp common/demo_frame.cpp)
  if(folder STREQUAL "accum")
    list(APPEND sources accum/scene.cpp accum/accum_buffer.cpp)
  endif()
  # The files the patch changes, from its "+++ b/PATH" lines.
  file(STRINGS ${patch_file} targets REGEX "^\\+\\+\\+ ")
  set(touched "")
  foreach(line ${targets})
    string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" path "${line}")
    if(NOT path IN_LIST sources)
      message(FATAL_ERROR "${patch_file} changes ${path}, which is not one of ${name}'s sources: ${sources}")
    endif()
    list(APPEND touched ${path})
  endforeach()
  if(NOT touched)
    message(FATAL_ERROR "${patch_file} holds no unified diff (no +++ b/PATH line)")
  endif()
  set(dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/try/${name}-${exp})
  set(built "")
  set(patched "")
  foreach(s ${sources})
    if(s IN_LIST touched)
      list(APPEND built ${dir}/src/${s})
      list(APPEND patched ${dir}/src/${s})
    else()
      list(APPEND built ${PROJECT_SOURCE_DIR}/${s})
    endif()
  endforeach()
  list(TRANSFORM touched PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE originals)
  add_custom_command(OUTPUT ${patched}
    COMMAND ${CMAKE_COMMAND} -DPATCH=${DEMO_PATCH} -DPATCH_FILE=${patch_file} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DOUT=${dir}/src "-DFILES=${touched}" -P ${PROJECT_SOURCE_DIR}/cmake/apply_patch.cmake
    DEPENDS ${patch_file} ${originals} ${PROJECT_SOURCE_DIR}/cmake/apply_patch.cmake
    COMMENT "Applying experiments/${name}/${exp}.patch")
  set(target ${name}-try-${exp})
  add_executable(${target} EXCLUDE_FROM_ALL ${built})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${dir})
  target_include_directories(${target} PRIVATE common accum)
  target_compile_options(${target} PRIVATE ${DEMO_WARNINGS})
  target_link_libraries(${target} PRIVATE OpenGL::GL OpenGL::GLU GLUT::GLUT)
  list(APPEND DEMO_EXPERIMENTS ${target})
endforeach()
