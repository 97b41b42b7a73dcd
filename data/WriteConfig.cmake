# Writes the first config.ini of the sample game: the data folder, a window
# of 800 x 600 and the intro movie at the start; a config.ini that exists is
# left as the player has it.
if(NOT EXISTS ${CONFIG})
  file(WRITE ${CONFIG} "[INSTALL]\nPATH=${DATA}\n[OPTION]\nLOC=US\nbFullScreen=0\nbScreenResolution=1\nLOG=0\nbIntro=1\n")
endif()
