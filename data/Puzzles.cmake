# The sample game's further modules (included by data/CMakeLists.txt): the
# Circuit, the Rotate, the symbol and letter keypads, the message box, the
# profiles screen, the keeper's notebook in the close-up viewer and the
# slide projector, whose buttons to the first, previous, next and last slide
# the gallery shows too. Their sprites, backgrounds, slides and the profiles
# screen's two short movies are drawn at build time by
# tools/gen_sample_puzzles.py; sprtool puts each sprite together from the
# frames its folder lists, mkjpeg and movtool make the rest. Their sounds
# are the click, staged with the modules' sounds.
set(puzzle_dir ${CMAKE_CURRENT_BINARY_DIR}/puzzles)
set(puzzle_sprites P_circuit.spr P_circuit_bouton.spr P_circuit_diodes.spr P_N_rotation_pieces01.SPR
    P_N_rotation_N01.SPR P_N_rotation_N04.SPR P_N_rotation_N06.SPR P_N_rotation_N11.SPR P_N_rotation_N14.SPR
    P_N_rotation_diode.SPR P_N_rotation_focus.SPR P_n_rotation_complet.SPR P_D2_B01.spr P_D2_L.spr P_D2_C.spr
    P_D2_D1.spr P_D2_verre.spr P_Digilettre_B01.SPR P_Digilettre_alphab.spr P_Digilettre_C1.SPR
    P_Digilettre_C2.SPR P_Digilettre_D1.SPR P_Digilettre_D2.SPR I_popup_fond.SPR I_popup_oui.SPR I_popup_non.SPR
    I_focus_on_demarrage.SPR RH_lum.SPR A_Bouton_zoom_retour_debut.SPR A_Bouton_zoom_retour.SPR
    A_Bouton_zoom_avance.SPR A_Bouton_zoom_avance_fin.SPR A_cadre_boutons.SPR pda_tel.spr pda_news.spr pda_gps.spr
    pda_rr.spr pda_r.spr pda_a.spr pda_ar.spr)
set(puzzle_pictures P_circuit_fond P_N_rotation_fond P_D2_fond P_Digilettre_fond Notebook Profiles_Tw9 Slide1 Slide2
    Slide3)
set(puzzle_movies tac ombrel)
set(puzzle_outputs)
foreach(sprite ${puzzle_sprites})
  list(APPEND puzzle_outputs ${puzzle_dir}/${sprite}/frames.txt)
endforeach()
foreach(name ${puzzle_pictures})
  list(APPEND puzzle_outputs ${puzzle_dir}/pictures/${name}.png)
endforeach()
foreach(name ${puzzle_movies})
  list(APPEND puzzle_outputs ${puzzle_dir}/movies/${name}/frame14.ppm)
endforeach()
add_custom_command(OUTPUT ${puzzle_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${puzzle_dir}
  COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/gen_sample_puzzles.py ${puzzle_dir}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/gen_sample_puzzles.py ${PROJECT_SOURCE_DIR}/tools/gen_sample_modules.py
          ${PROJECT_SOURCE_DIR}/tools/gen_sample_workshop.py ${PROJECT_SOURCE_DIR}/tools/gen_sample_controls.py
          ${PROJECT_SOURCE_DIR}/tools/gen_sample_workshop.py ${PROJECT_SOURCE_DIR}/tools/gen_sample_controls.py)

foreach(sprite ${puzzle_sprites})
  add_custom_command(OUTPUT ${stage_dir}/Spr/${sprite}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}/Spr
    COMMAND ${CMAKE_COMMAND} -DSPRTOOL=$<TARGET_FILE:sprtool> -DFOLDER=${puzzle_dir}/${sprite}
            -DOUT=${stage_dir}/Spr/${sprite} -P ${CMAKE_CURRENT_SOURCE_DIR}/SpriteFromFrames.cmake
    DEPENDS sprtool ${puzzle_dir}/${sprite}/frames.txt ${CMAKE_CURRENT_SOURCE_DIR}/SpriteFromFrames.cmake)
  list(APPEND staged ${stage_dir}/Spr/${sprite})
  list(APPEND list_entries "file:Spr\\${sprite}:0:1")
endforeach()

foreach(name ${puzzle_pictures})
  add_custom_command(OUTPUT ${stage_dir}/Jpg/${name}.jpg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}/Jpg
    COMMAND mkjpeg ${puzzle_dir}/pictures/${name}.png ${stage_dir}/Jpg/${name}.jpg
    DEPENDS mkjpeg ${puzzle_dir}/pictures/${name}.png)
  list(APPEND staged ${stage_dir}/Jpg/${name}.jpg)
  list(APPEND list_entries "file:Jpg\\${name}.jpg:0:1")
endforeach()

# The movies are loose files beside the intro, which the movie player reads
# from disk.
set(puzzle_movie_files)
foreach(name ${puzzle_movies})
  set(movie ${game_dir}/cmn/cmn/vid/${name}.yvm)
  add_custom_command(OUTPUT ${movie}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${game_dir}/cmn/cmn/vid
    COMMAND movtool build ${movie} --frames ${puzzle_dir}/movies/${name} --codec jp
    DEPENDS movtool ${puzzle_dir}/movies/${name}/frame14.ppm)
  list(APPEND puzzle_movie_files ${movie})
  list(APPEND list_entries "file:vid\\${name}.yvm:255:0")
endforeach()

set(puzzle_sounds P3_boutons_ok P3_boutons_turn_1 P3_boutons_turn_2 P3_boutons_turn_3 P3_boutons_win P1_Carre_pose
    P1_Carre_tourne_1 P1_Carre_tourne_2 P1_Carre_tourne_3)
