select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @bll_id is not null and not exists (select 1 from expBillOfLading where bll_id = @bll_id);
select raiserror('Вид документа должен быть B или M.') where @bll_type is not null and @bll_type not in ('B', 'M');
-- A bill holds its own vessel call's orders: its call changes only to the one
-- of every order it links, whatever another desk's form still shows.
select raiserror('Коносамент ' || ifnull(b.bllNumber, '') || ' содержит позиции поручения ' || ifnull(o.loadOrder_number, '')
                 || ': сменить судозаход нельзя. Судозаход коносамента — ' || case when vb.arrival_id is null then 'не указан'
                      else ifnull(vb.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vb.arive_date), '') end
                 || ', выбран — ' || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end || '.')
from expBillOfLading b
join expBll2loItem l on l.bll_code = b.bll_id
join expLoadOrderItem i on i.loItem_id = l.loItem_code
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join dspVesselArrival vb on vb.arrival_id = b.arrival_code
left join dspVesselArrival vn on vn.arrival_id = @arrival_code
where @bll_id is not null and b.bll_id = @bll_id and b.arrival_code is not @arrival_code
  and o.arrival_code is not @arrival_code;
insert into expBillOfLading (arrival_code, loadInst_code, bll_type, bllNumber, bllRefNo, bllMarked, bllPlaceOfIssue, bllDateOfIssue, bllShipper, bllConsignee, bllGoodsDescr, bllNotifyAddress, freightPay_code, freightChapterParty_date, dischargePort_descr, dischargePort_code, loadPort_descr, countryOfOrigin_a2code, countryOfDestin_a2code, masterRemarks, numberOfOriginal)
select @arrival_code, @loadInst_code, @bll_type, @bllNumber, @bllRefNo, @bllMarked, @bllPlaceOfIssue, @bllDateOfIssue, @bllShipper, @bllConsignee, @bllGoodsDescr, @bllNotifyAddress, @freightPay_code, @freightChapterParty_date, @dischargePort_descr, @dischargePort_code, @loadPort_descr, @countryOfOrigin_a2code, @countryOfDestin_a2code, @masterRemarks, @numberOfOriginal
where @bll_id is null;
update expBillOfLading set arrival_code = @arrival_code, loadInst_code = @loadInst_code, bll_type = @bll_type, bllNumber = @bllNumber, bllRefNo = @bllRefNo, bllMarked = @bllMarked, bllPlaceOfIssue = @bllPlaceOfIssue, bllDateOfIssue = @bllDateOfIssue, bllShipper = @bllShipper, bllConsignee = @bllConsignee, bllGoodsDescr = @bllGoodsDescr, bllNotifyAddress = @bllNotifyAddress, freightPay_code = @freightPay_code, freightChapterParty_date = @freightChapterParty_date, dischargePort_descr = @dischargePort_descr, dischargePort_code = @dischargePort_code, loadPort_descr = @loadPort_descr, countryOfOrigin_a2code = @countryOfOrigin_a2code, countryOfDestin_a2code = @countryOfDestin_a2code, masterRemarks = @masterRemarks, numberOfOriginal = @numberOfOriginal
where bll_id = @bll_id;
select 1 as result, ifnull(@bll_id, last_insert_rowid()) as bll_id;
-- Inserts a bill of lading when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key. The vessel call of a bill that links
-- load order items stays the one of their orders.
-- @param @bll_id int
-- @param @arrival_code int
-- @param @loadInst_code int
-- @param @bll_type nvarchar(3)
-- @param @bllNumber nvarchar(30)
-- @param @bllRefNo nvarchar(20)
-- @param @bllMarked nvarchar(255)
-- @param @bllPlaceOfIssue nvarchar(255)
-- @param @bllDateOfIssue datetime
-- @param @bllShipper ntext
-- @param @bllConsignee ntext
-- @param @bllGoodsDescr ntext
-- @param @bllNotifyAddress ntext
-- @param @freightPay_code int
-- @param @freightChapterParty_date datetime
-- @param @dischargePort_descr nvarchar(255)
-- @param @dischargePort_code int
-- @param @loadPort_descr nvarchar(255)
-- @param @countryOfOrigin_a2code nchar(2)
-- @param @countryOfDestin_a2code nchar(2)
-- @param @masterRemarks ntext
-- @param @numberOfOriginal nvarchar(60)
-- @resultset
-- @column result int not null
-- @column bll_id int
