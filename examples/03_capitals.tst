# Столицы: a short quiz, one scale of right answers.
title "Столицы"

scale 1 "Правильные ответы"
range 0 1
  "Стоит повторить географию."
range 2 2
  "Неплохо."
range 3 3
  "Отлично!"

question
  "Столица Франции?"
  "1 - Лион   2 - Париж   3 - Марсель"
  answer "Вариант 1"
  answer "Вариант 2" points 1
  answer "Вариант 3"

points 1 1 0 1 0 1
question
  "Столица Японии?"
  "1 - Токио   2 - Осака   3 - Киото"

points 0 1 0 1 1 1
question
  "Столица Австралии?"
  "1 - Сидней   2 - Мельбурн   3 - Канберра"
end

