# Fills TEMPLATE into OUTPUT with the option words of the batch mode that WORDS
# (zelvar_option_words) prints: @ZELVAR_OPTION_WORDS@ becomes the words separated by spaces, and
# @ZELVAR_OPTION_DICTIONARY@ the words one to a line in double quotes, as a libFuzzer dictionary
# writes them.
#   cmake -DWORDS=EXE -DTEMPLATE=FILE -DOUTPUT=FILE -P OptionWords.cmake
execute_process(COMMAND ${WORDS} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${WORDS} failed: ${status}")
endif()
string(STRIP "${printed}" printed)
string(REGEX REPLACE "[ \n]+" ";" words "${printed}")
if(NOT words)
  message(FATAL_ERROR "${WORDS} printed no option word")
endif()
list(JOIN words " " ZELVAR_OPTION_WORDS)
list(JOIN words "\"\n\"" ZELVAR_OPTION_DICTIONARY)
set(ZELVAR_OPTION_DICTIONARY "\"${ZELVAR_OPTION_DICTIONARY}\"")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
