# A short test: one scale, two ranges, a branch and the end.
title "Утро"
scale 1 "Бодрость"
range 0 1
  "Вам стоит выспаться."
range 2 65535
  "Вы бодры!"
question "Вы выспались?"
  answer "Да" points 2 next 2
  answer "Нет" next end
question "Вы завтракали?"
  answer "Да" points 1
  answer "Нет"
end
