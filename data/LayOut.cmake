# A new folder is laid out by the tool itself (the database and both documents, compiled into it
# from this folder); an existing one gets the documents refreshed from here.
if(NOT EXISTS "${FOLDER}/ustoyan.sqlite")
  # EMULATOR runs a cross-built tool (Wine for the Windows build); empty otherwise.
  execute_process(COMMAND ${EMULATOR} "${TOOL}" init "${FOLDER}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "ustoyan-bd init failed")
  endif()
endif()
foreach(document TextIn.rtf TextIn2.rtf)
  if(EXISTS "${SOURCE}/${document}")
    file(COPY_FILE "${SOURCE}/${document}" "${FOLDER}/${document}" ONLY_IF_DIFFERENT)
  endif()
endforeach()
