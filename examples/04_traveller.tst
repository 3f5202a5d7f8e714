# Что вы за путешественник?  A complete example: two scales, branching, a loop back.
title "Что вы за путешественник?"

scale 1 "Любовь к приключениям"
range 0 2
  "Вы цените покой и привычные места."
range 3 4
  "Вы любите новое, но в меру."
range 5 100
  "Вас тянет туда, где ещё никто не бывал."

scale 2 "Организованность"
range 0 1
  "Вы собираетесь в дорогу в последний момент."
range 2 100
  "Ваш чемодан собран за неделю до поездки."

question start
  "Вы выбираете отдых."
  "Куда поедете?"
  answer "В горы" next mountains
  answer "На море" points 1
  answer "Дома" next end

question sea "Вы заранее бронируете гостиницу?"
  answer "Да" points 2 scale 2 next end
  answer "Нет" next end

question mountains "Вы берёте с собой карту?"
  answer "Да" points 1 scale 2
  answer "Спрошу" points 3
  answer "Подумаю" next start   # back to the first question

question "Вы пойдёте по незнакомой тропе?"
  answer "Да" points 2
  answer "Нет"
end
