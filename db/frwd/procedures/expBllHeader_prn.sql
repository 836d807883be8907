-- The printed bill of lading: the bill's header with its vessel call.
-- @param @bll_id int
select b.bll_id, b.bll_type, b.bllNumber, b.bllRefNo, b.bllPlaceOfIssue as placeOfIssue,
       b.bllDateOfIssue as dateOfIssue, b.arrival_code, b.arive_date, b.sailing_date, b.vehicle_ename as vessel_ename,
       b.driverName as masterName, b.bllShipper, b.bllConsignee, b.bllGoodsDescr, b.bllNotifyAddress, b.bllMarked,
       b.loadPort_descr, b.dischargePort_descr, b.freightPay_code, b.freightPay_type, b.freightChapterParty_date,
       b.masterRemarks, b.numberOfOriginal, li.deliveryTerm_code as delivTerms
from vexpBillOfLading b
left join expLoadInstruction li on li.loadInst_id = b.loadInst_code
where b.bll_id = @bll_id;
