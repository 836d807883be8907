select raiserror('Заявка ГУ-12 не найдена: возможно, её удалил другой пользователь.')
where @gu12doc_id is not null and not exists (select 1 from rwGU12doc where gu12doc_id = @gu12doc_id);
select raiserror('Не указан номер заявки ГУ-12.')
where trim(ifnull(@gu12doc_number, '')) = '';
insert into rwGU12doc (gu12doc_number, gu12doc_regDate, gu12_rwCarCount, gu12_crgWghtNt)
select @gu12doc_number, @gu12doc_regDate, @gu12_rwCarCount, @gu12_crgWghtNt
where @gu12doc_id is null;
update rwGU12doc set gu12doc_number = @gu12doc_number, gu12doc_regDate = @gu12doc_regDate,
       gu12_rwCarCount = @gu12_rwCarCount, gu12_crgWghtNt = @gu12_crgWghtNt
where gu12doc_id = @gu12doc_id;
select ifnull(@gu12doc_id, last_insert_rowid()) as gu12doc_id;
-- Inserts the application when its key is null, otherwise updates it; answers
-- one row whose first column is the application's key.
-- @param @gu12doc_id int
-- @param @gu12doc_number nvarchar(40)
-- @param @gu12doc_regDate datetime
-- @param @gu12_rwCarCount int
-- @param @gu12_crgWghtNt decimal(12,3)
-- @resultset
-- @column gu12doc_id int
