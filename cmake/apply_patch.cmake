# cmake -DPATCH=patch -DPATCH_FILE=F -DSOURCE_DIR=S -DOUT=O -DFILES=a;b -P apply_patch.cmake
# Copies the files the patch changes from S to O and applies the patch there, exactly (no fuzz,
# no reversed or already applied hunks); a patch that does not apply ends with its output.
foreach(f ${FILES})
  get_filename_component(d ${OUT}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${d})
  file(COPY_FILE ${SOURCE_DIR}/${f} ${OUT}/${f})
endforeach()
execute_process(COMMAND ${PATCH} -p1 --fuzz=0 --forward --batch --silent --no-backup-if-mismatch -r - -d ${OUT} -i ${PATCH_FILE}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  foreach(f ${FILES})
    file(REMOVE ${OUT}/${f})
  endforeach()
  message(FATAL_ERROR "${PATCH_FILE} no longer applies to the sources:\n${out}")
endif()
