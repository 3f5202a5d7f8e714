# Режим дня: branching forward, and a loop back that adds no points.
# "Когда как" at the waking question leads to a hint and back to the same
# question; neither scores, so the loop can be taken any number of times
# without changing a total.
title "Режим дня (ветвление и возврат)"

scale 1 "Организованность"
range 0 2
  "Вы живёте без плана."
  "Попробуйте с утра записывать три главных дела."
range 3 4
  "Вы неплохо организованы, но дела"
  "иногда застают вас врасплох."
range 5 65535
  "Вы прекрасно организованы!"

scale 2 "Бодрость"
range 0 2
  "Вам не хватает движения и утренней бодрости."
range 3 5
  "Вы достаточно бодры."
range 6 65535
  "Вы полны энергии!"

question
  "Вы планируете свой день заранее?"
  answer "Да" points 2 next 2
  answer "Иногда" points 1 next 2
  answer "Нет" next wake

question
  "Вы записываете свои планы"
  "на бумаге или в телефоне?"
  answer "Да" points 2
  answer "Нет"

question wake
  "Во сколько вы обычно встаёте?"
  answer "До 7" points 2 scale 2 next sport
  answer "С 7 до 9" points 1 scale 2 next sport
  answer "После 9" scale 2 next sport
  answer "Когда как" next hint

question hint
  "Если вы встаёте в разное время,"
  "вспомните обычный будний день"
  "и ответьте на вопрос ещё раз."
  answer "Хорошо" next wake   # back, no points

question sport
  "Вы делаете зарядку по утрам?"
  answer "Да" points 2 scale 2 next 6
  answer "Нет" scale 2 next 7

question
  "Сколько минут длится ваша зарядка?"
  answer "Меньше 10" points 1 scale 2
  answer "10-30" points 2 scale 2
  answer "Больше 30" points 3 scale 2

question
  "Вы успеваете сделать всё,"
  "что наметили на день?"
  answer "Да" points 2
  answer "Почти" points 1
  answer "Нет"
end
