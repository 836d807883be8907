-- The printed bill of lading: the bill's header with its vessel call.
-- @param @bll_id int
select b.bll_id, b.bll_type, b.bllNumber, b.bllRefNo, b.bllPlaceOfIssue as placeOfIssue,
       b.bllDateOfIssue as dateOfIssue, b.arrival_code, va.arive_date, va.sailing_date, va.vehicle_ename as vessel_ename,
       va.driverName as masterName, b.bllShipper, b.bllConsignee, b.bllGoodsDescr, b.bllNotifyAddress, b.bllMarked,
       b.loadPort_descr, b.dischargePort_descr, b.freightPay_code, fp.freightPay_type, b.freightChapterParty_date,
       b.masterRemarks, b.numberOfOriginal, li.deliveryTerm_code as delivTerms
from expBll b
left join dspVesselArrival va on va.arrival_id = b.arrival_code
left join refFreightPay fp on fp.freightPay_id = b.freightPay_code
left join expLoadInstruction li on li.loadInst_id = b.loadInst_code
where b.bll_id = @bll_id;
