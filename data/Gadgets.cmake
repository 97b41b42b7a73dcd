# The content of the house's gallery, PDA and cannon game (included by
# data/CMakeLists.txt before the modules' backgrounds and sounds): their
# pictures made by mkpicture, their sprites made by sprtool from the frames
# the other sprites are made of, and the click for each of their sounds.

# Pictures (made with the modules' backgrounds): name, size, colour, text,
# text colour, scale.
list(APPEND module_pictures
  "GalleryBack|1024|768|14161C"
  "GalleryIntro|150|112|203050|Intro|FFFFFF|2"
  "GalleryHall|150|112|5A4A30|Hall|FFFFFF|2"
  "GalleryKitchen|150|112|30503A|Kitchen|FFFFFF|2"
  "GalleryStudy|150|112|4A3050|Study|FFFFFF|2"
  "GalleryHallFull|560|306|5A4A30|The hall|FFFFFF|4"
  "GalleryKitchenFull|560|306|30503A|The kitchen|FFFFFF|4"
  "GalleryStudyFull|560|306|4A3050|The study|FFFFFF|4"
  "Pda_fond|1024|768|22262C|PDA|3A4048|6"
  "ecran_dacceuil|400|300|1C3A2C|Home|C8FFD8|3"
  "Incoming_call01|400|300|3A2C1C|Incoming call|FFE0A0|3"
  "Incoming_call02|400|300|1C2C3A|Connected|A0E0FF|3"
  "no_transmission|400|300|202020|No transmission|C0C0C0|2"
  "low_power|400|300|3A1C1C|Low power|FFA0A0|3"
  "ecran_gps|400|300|1C3A3A|GPS|A0FFFF|3"
  "news1|400|300|2C2C3A|News 1|FFFFFF|3"
  "news2|400|300|2C3A2C|News 2|FFFFFF|3"
  "news3|400|300|3A2C2C|News 3|FFFFFF|3"
  "CanonSea|1024|768|1A3A5A|The sea|A8C8E8|4")

# gadget_sprite(FILE FRAME...): each frame "X|Y|PICTURE", the picture a path
# under data/Spr.
function(gadget_sprite file)
  set(arguments)
  set(pictures)
  foreach(frame ${ARGN})
    string(REPLACE "|" ";" fields ${frame})
    list(GET fields 0 x)
    list(GET fields 1 y)
    list(GET fields 2 picture)
    list(APPEND arguments --frame ${x} ${y} ${CMAKE_CURRENT_SOURCE_DIR}/Spr/${picture})
    list(APPEND pictures ${CMAKE_CURRENT_SOURCE_DIR}/Spr/${picture})
  endforeach()
  list(REMOVE_DUPLICATES pictures)
  add_custom_command(OUTPUT ${stage_dir}/Spr/${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}/Spr
    COMMAND sprtool spr ${stage_dir}/Spr/${file} ${arguments}
    DEPENDS sprtool ${pictures})
  set(staged ${staged} ${stage_dir}/Spr/${file} PARENT_SCOPE)
  set(list_entries ${list_entries} "file:Spr\\${file}:0:1" PARENT_SCOPE)
endfunction()

# The PDA's buttons are drawn with the modules' (data/Puzzles.cmake).
set(lamp_off "0|0|Modules/TaquinLamp/frame00.png")
set(lamp_on "0|0|Modules/TaquinLamp/frame01.png")
gadget_sprite(I_BD_Cadre.SPR "40|-50|Modules/TaquinLamp/frame01.png")
# The PDA's icons: the battery powered off, without and with its battery.
gadget_sprite(pda_batterie.spr ${lamp_off} ${lamp_off} ${lamp_on})
gadget_sprite(pda_reseau.spr ${lamp_off} ${lamp_on})
gadget_sprite(pda_encyclo.spr ${lamp_off} ${lamp_on})
gadget_sprite(pda_masque.spr "0|0|Modules/KeypadGlass/frame00.png")
set(noise)
foreach(frame RANGE 7)
  list(APPEND noise "0|0|Spinner/frame${frame}.tga")
endforeach()
gadget_sprite(pda_bruit.spr ${noise})

# The cannon: the robot's circuit of 360 frames crosses the sea from left to
# right, the figure's frames walking it; its firing frames match them. The
# sprites keep their pixel places on every screen, so they all lie inside
# the smallest, 640 x 480, above the text area at its bottom.
set(robot)
foreach(frame RANGE 359)
  math(EXPR x "80 + ${frame} * 4 / 3")
  math(EXPR look "${frame} % 8")
  list(APPEND robot "${x}|180|Figure/frame${look}.tga")
endforeach()
gadget_sprite(RH_shoot_robot.SPR ${robot})
gadget_sprite(RH_shoot_robot_tir.SPR ${robot})
set(flames)
foreach(frame RANGE 11)
  math(EXPR x "290 + ${frame} * 8")
  math(EXPR y "270 - ${frame} * 10")
  list(APPEND flames "${x}|${y}|Modules/TaquinLamp/frame00.png")
endforeach()
gadget_sprite(RH_shoot_flammes.SPR ${flames})
set(grapeshot)
foreach(frame RANGE 13)
  math(EXPR x "280 + ${frame} * 12")
  math(EXPR y "280 - ${frame} * 12")
  list(APPEND grapeshot "${x}|${y}|Modules/TaquinLamp/frame01.png")
endforeach()
gadget_sprite(RH_shoot_grenaille.SPR ${grapeshot})
set(explosion)
foreach(frame RANGE 7)
  list(APPEND explosion "-16|-16|Spinner/frame${frame}.tga")
endforeach()
gadget_sprite(RH_shoot_explo.SPR ${explosion})
# The fuse burns down from the lock's red to its green.
gadget_sprite(RH_shoot_meche.SPR "330|330|Modules/StudyLock/frame00.png" "330|330|Modules/StudyLock/frame00.png"
              "330|330|Modules/StudyLock/frame01.png" "330|330|Modules/StudyLock/frame01.png")
gadget_sprite(RH_shoot_msk_canon.SPR "260|290|Modules/StudyPanel/frame00.png")
gadget_sprite(RH_shoot_mask.SPR "20|20|Modules/KeypadGlass/frame00.png")
gadget_sprite(RH_shoot_viseur.SPR "300|200|Door/frame0.tga")
gadget_sprite(C_flamme.spr "-12|-12|Modules/TaquinLamp/frame00.png")

# Every sound of the three modules is the click (copied with the modules').
set(gadget_sounds N_TirRobot_Ext N_MecheCanon N_TirCanon_1 N_TirCanon_2 N_ExplosionRobot N_BouletDansOcean N_Projecteur
    Clic_telephone Clic_news-GPS Clic_prec-suiv Clic_Deb-fin Bruit-TransmissionNews_loop Bruit-TransmissionGPS_loop)
